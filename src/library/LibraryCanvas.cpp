/*
 * Lays out, paints and handles the pointer for the library's assets, folders and running imports,
 * which are drawn by this one widget and are not widgets themselves. setListing stores a listing
 * and relayout turns it into cells_, the rectangles that painting, hit testing, menus, tooltips
 * and drags then read. An asset cell holds an index into the listing's assets, so cells_ must be
 * rebuilt whenever the listing is replaced. Hover, press and scrubbing are remembered by item, not
 * by cell index, and so survive a relayout; the picks live in the editor.
 */
#include "library/LibraryCanvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "editor/DragMimeData.h"
#include "editor/EditorModel.h"
#include "library/LibrarySearchField.h"
#include "library/LibraryText.h"
#include "library/MissingFolder.h"
#include "library/Spinner.h"
#include "media/MediaStore.h"
#include "model/SourceBounds.h"
#include "model/TimeText.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/HoverFade.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double inset = 12;       // the content's left and right padding, and the space between its parts
constexpr double minColumn = 88;   // grid columns are at least this wide
constexpr double columnGap = 8;
constexpr double rowGap = 10;      // between grid rows
constexpr double listGap = 3;      // between list rows
const QColor badgeText(0xF2, 0xF2, 0xF0);
const QColor warningYellow(255, 204, 0);

// Names can contain line breaks, which would spill out of a one-line caption. Each break character
// becomes one space, so "A\nB" is drawn as "A B".
QString oneLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Rounded up, and used by both relayout and the paint methods, so that the room reserved for a
// line is the room it is drawn in.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

// relayout measures with these fonts and painting draws with them. A size changed at only one of
// the places that use them would make the captions overlap or leave gaps.
QFont nameFont(bool row) { return interfaceFont(row ? 11.5 : 11, QFont::Medium); }
QFont subtitleFont() { return monospacedFont(10, QFont::Medium); }
QFont placeFont() { return interfaceFont(10.5); }
QFont saidFont() { return interfaceFont(10); }

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
    painter.save();
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the pen's width to keep the whole
    // stroke inside the rectangle. A stroke 1.5 wide at radius 6 follows a path 0.75 further in
    // with radius 5.25.
    const double half = width / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.restore();
}

// The snippet of speech: “before match after”, the match in bold, at most two lines.
std::unique_ptr<QTextDocument> saidDocument(const Transcript::Snippet& snippet, double width) {
    // The transcript's words go into HTML, so characters such as "<" have to be escaped to show up
    // as text and not be read as tags.
    const auto escaped = [](const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); };
    QString html = QStringLiteral("<span style=\"color:%1\">\u201C").arg(Palette::textDimColor().name());
    if (!snippet.before.empty()) html += escaped(snippet.before) + QLatin1Char(' ');
    html += QStringLiteral("<b style=\"color:%1\">%2</b>").arg(Palette::textColor().name(), escaped(snippet.match));
    if (!snippet.after.empty()) html += QLatin1Char(' ') + escaped(snippet.after);
    html += QStringLiteral("\u201D</span>");
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(saidFont());
    document->setHtml(html);
    // Wraps the text but sets no limit on its height. The limit of two lines comes from the clip
    // rectangle that paintAsset passes to drawContents.
    document->setTextWidth(width);
    return document;
}

// The said line's room: two lines, kept for every listed asset while the search has phrases (the words
// are looked up only for the items drawn).
double saidHeight() { return 2 * lineHeight(saidFont()) + 1; }

}  // namespace

LibraryCanvas::LibraryCanvas(EditorModel& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      search_(new LibrarySearchField(this)),
      missing_(new MissingFolder(editor, this)),
      hoverFade_(new HoverFade(this)),
      spinner_(new Spinner(this)) {
    // Each step of the spinner repaints only the thumbnails of running imports, not the whole
    // canvas.
    spinner_->stepped = [this] {
        for (const Cell& cell : cells_)
            if (cell.pick.kind == MediaPick::Kind::incoming) update(cell.thumb.toAlignedRect());
    };
    // Without tracking, move events would arrive only while a button is held, and neither hover
    // nor scrubbing would work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    missing_->hide();
    // Searches cells_ at the time of each request, so the answer follows the current layout. A key
    // that is no id, or an asset that isn't listed, gives no rectangle.
    MagicAnchors::putItems(this, [this](const QString& key) -> std::optional<QRect> {
        const auto id = Uuid::parse(key.toStdString());
        if (!id) return std::nullopt;
        for (const Cell& cell : cells_)
            if (cell.pick.kind == MediaPick::Kind::asset && cell.pick.id == *id) return cell.thumb.toAlignedRect();
        return std::nullopt;
    });
}

void LibraryCanvas::setListing(std::shared_ptr<const LibraryListing> listing, MediaLayout layout, double panelWidth,
                               double minimumHeight) {
    listing_ = std::move(listing);
    layout_ = layout;
    panelWidth_ = panelWidth;
    minimumHeight_ = minimumHeight;
    // Has to come before the checks below, because cellRect searches cells_ and would otherwise
    // still find items of the previous listing.
    relayout();
    // Hover and scrubbing follow their item; an item no longer listed lets them go.
    if (hovered_ && !cellRect(*hovered_)) {
        hovered_.reset();
        hoverFade_->setHovering(false);
    }
    if (scrub_ && !cellRect(MediaPick::asset(scrub_->asset))) endScrub();
    followSpinner();
    update();
}

// Runs the animation only while it can be seen and something is being imported. setListing,
// showEvent and hideEvent call this because each of them can change one of those conditions.
void LibraryCanvas::followSpinner() { spinner_->setRunning(isVisible() && listing_ && !listing_->incoming.empty()); }

void LibraryCanvas::showEvent(QShowEvent*) { followSpinner(); }

void LibraryCanvas::hideEvent(QHideEvent*) { followSpinner(); }

std::optional<QRectF> LibraryCanvas::cellRect(const MediaPick& pick) const {
    for (const Cell& cell : cells_)
        if (cell.pick == pick) return cell.rect;
    return std::nullopt;
}

std::optional<MediaPick> LibraryCanvas::hovered() const { return hovered_; }

void LibraryCanvas::relayout() {
    cells_.clear();
    messageRect_ = {};
    // The content's width without its side padding, held at zero for a canvas narrower than the
    // padding. From here y runs down the canvas, and each part is placed at y and then moves it
    // on.
    const double width = std::max(0.0, this->width() - 2 * inset);
    double y = 0;
    if (listing_ && listing_->missingRoot) {
        missing_->setFolder(*listing_->missingRoot);
        missing_->setGeometry(QRectF(inset, y, width, missing_->height()).toRect());
        missing_->show();
        y += missing_->height() + inset;
    } else {
        missing_->hide();
    }
    search_->setPrompt(listing_ && listing_->openFolder ? QStringLiteral("Search folder") : QStringLiteral("Search"));
    search_->setGeometry(QRectF(inset, y, width, search_->height()).toRect());
    y += search_->height() + inset;
    // Without a listing only the search field is placed, and the canvas keeps the height it had.
    if (!listing_) return;

    if (listing_->emptyLibrary) {
        messageRect_ = QRectF(inset, y + 16, width, 2 * lineHeight(interfaceFont(11.5)));
        y = messageRect_.bottom() + inset;
    } else {
        const bool list = layout_ == MediaLayout::list;
        // n columns need n widths but only n - 1 gaps, so one gap is added to the available width
        // before dividing. A width of 300 gives 308 / 96, so 3 columns, and each cell then gets
        // (300 - 16) / 3, about 94.7.
        const int columns = list ? 1 : std::max(1, int(std::floor((width + columnGap) / (minColumn + columnGap))));
        const double cellWidth = list ? width : (width - columnGap * (columns - 1)) / columns;
        const double rowThumb = LibraryText::rowThumbWidth(panelWidth_);
        // A list thumbnail's size depends on the panel's width, while a grid thumbnail fills its
        // cell but for 3 on each side and is always 16:9.
        const QSizeF thumb = list ? QSizeF(rowThumb, LibraryText::thumbHeight(rowThumb))
                                  : QSizeF(cellWidth - 6, (cellWidth - 6) * 9 / 16);
        const double nameH = lineHeight(nameFont(list));
        std::size_t assetIndex = 0;
        std::vector<Cell> row;
        double rowHeight = 0;
        // Cells wait in row until it is complete, because only then is the tallest one known,
        // whose height the others take over. An empty row adds neither height nor gap, so the
        // extra call after the loop does nothing if the last row was full.
        const auto endRow = [&] {
            for (Cell& cell : row) cell.rect.setHeight(rowHeight);
            cells_.insert(cells_.end(), row.begin(), row.end());
            if (!row.empty()) y += rowHeight + (list ? listGap : rowGap);
            row.clear();
            rowHeight = 0;
        };
        for (const MediaPick& pick : listing_->order) {
            Cell cell{pick, {}, {}, false, -1};
            double height = 0;
            double text = nameH;
            if (pick.kind == MediaPick::Kind::asset) {
                // The listing's assets must stand in the same sequence as the asset picks in its
                // order: the nth asset pick is paired with the nth item. Folders and imports keep
                // -1 and do not advance the index.
                cell.item = int(assetIndex);
                const LibraryListing::Item& item = listing_->assets[assetIndex++];
                if (list) text += 2 + lineHeight(subtitleFont());
                // Both forms come to 2 plus the line's height, which is the step paintAsset makes
                // before it draws the place.
                if (item.place) text += list ? 2 + lineHeight(placeFont()) : 5 + lineHeight(placeFont()) - 3;
                // Room for the words is added for each asset, found or not, so the layout needs no
                // snippet lookups and the rows do not change height as words turn up.
                if (listing_->showsSnippets()) text += (list ? 2 : 5) + saidHeight();
            } else if (pick.kind == MediaPick::Kind::folder) {
                cell.missing = LibraryMenus::folderMissing(pick.path);
                if (list) text += 2 + lineHeight(subtitleFont());
            }
            const int column = int(row.size());
            const double x = inset + column * (cellWidth + columnGap);
            if (list) {
                // A row is as tall as the larger of thumbnail and text, plus 8. The smaller of the
                // two is centred: the thumbnail here, the text in the paint methods.
                height = 8 + std::max(thumb.height(), text);
                cell.thumb = QRectF(x + 4, y + (height - thumb.height()) / 2, thumb.width(), thumb.height());
            } else {
                height = 3 + thumb.height() + 5 + text + 3;
                cell.thumb = QRectF(x + 3, y + 3, thumb.width(), thumb.height());
            }
            cell.rect = QRectF(x, y, cellWidth, height);
            rowHeight = std::max(rowHeight, height);
            row.push_back(cell);
            if (int(row.size()) == columns) endRow();
        }
        endRow();
        // endRow left a gap below the last row, which is taken back here. Without any cells it is
        // the space below the search field that goes, as the same inset is added again further
        // down.
        if (!cells_.empty()) y -= list ? listGap : rowGap;
        else y -= inset;
        if (listing_->showsNoMatch()) {
            messageRect_ = QRectF(inset, y + inset + 8, width, lineHeight(interfaceFont(11.5)));
            y = messageRect_.bottom();
        }
        y += inset;
    }
    // Never lower than the height asked for, so the empty space below a few items still belongs to
    // the canvas, and a press there clears the picks or opens the menu.
    setFixedHeight(int(std::ceil(std::max(y, minimumHeight_))));
}

bool LibraryCanvas::offline(const MediaAsset& asset) const {
    // An asset that is still being opened does not count as offline, so it shows no warning while
    // its opening is under way.
    return editor_.media().isOffline(asset) && !editor_.media().opening.count(asset.id);
}

int LibraryCanvas::pickedCount() const {
    // Counts across the three separate selections, since assets, folders and imports can be picked
    // together and the item menus are given the total.
    return int(editor_.mediaSelection().size() + editor_.folderSelection().size() + editor_.incomingSelection().size());
}

bool LibraryCanvas::picked(const MediaPick& pick) const { return editor_.mediaPicked(pick); }

// --- Painting ------------------------------------------------------------------------------------------

void LibraryCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF exposed = event->rect();
    // Skipping cells outside the exposed area also saves their snippet lookups, because paintAsset
    // fetches the words only for what it draws.
    for (const Cell& cell : cells_)
        if (cell.rect.intersects(exposed)) paintCell(painter, cell, hovered_ && *hovered_ == cell.pick);
    if (!messageRect_.isEmpty() && listing_) {
        painter.setFont(interfaceFont(11.5));
        painter.setPen(Palette::textFaintColor());
        const QString message = listing_->emptyLibrary ? QStringLiteral("Imported media\nappears here")
                                                       : QString::fromStdString(listing_->search.noMatchText());
        // The text for an empty library brings its own line break and is drawn as it is. The one
        // for a search without matches was given a single line by relayout, so it is flattened and
        // shortened in the middle.
        painter.drawText(messageRect_, Qt::AlignHCenter | Qt::AlignTop,
                         listing_->emptyLibrary ? message
                                                : painter.fontMetrics().elidedText(oneLine(message.toStdString()),
                                                                                   Qt::ElideMiddle,
                                                                                   int(messageRect_.width())));
    }
}

void LibraryCanvas::paintCell(QPainter& painter, const Cell& cell, bool hovering) const {
    switch (cell.pick.kind) {
    // Only an asset's item is a valid index; for the other kinds it is -1 and must not be used to
    // read the assets.
    case MediaPick::Kind::asset: paintAsset(painter, cell, listing_->assets[std::size_t(cell.item)], hovering); break;
    case MediaPick::Kind::folder: paintFolder(painter, cell, hovering); break;
    case MediaPick::Kind::incoming: paintIncoming(painter, cell); break;
    }
}

void LibraryCanvas::paintAsset(QPainter& painter, const Cell& cell, const LibraryListing::Item& item,
                               bool hovering) const {
    const bool list = layout_ == MediaLayout::list;
    const bool isPicked = picked(cell.pick);
    const MediaAsset& asset = *item.asset;
    const QColor fill = isPicked  ? Palette::inkColor(0.12)
                        : hovering ? hoverFade_->blend(Qt::transparent, Palette::inkColor(Palette::current().hoverAlpha))
                                   : QColor(Qt::transparent);
    painter.fillPath(rounded(cell.rect, list ? 7 : 8), fill);
    if (list && isPicked) strokeInside(painter, cell.rect, 7, Palette::inkColor(0.18), 1);

    const bool isOffline = offline(asset);
    painter.save();
    // The clip rounds the corners of everything drawn before the restore: picture, offline shade,
    // scrub line and duration badge. The frame for a picked item comes after the restore so that
    // the clip does not cut into it.
    painter.setClipPath(rounded(cell.thumb, list ? 5 : 6));
    paintThumb(painter, cell.thumb, asset, isOffline, list);
    if (!list && asset.kind != MediaKind::image) {
        const QFont badgeFont = monospacedFont(9.5, QFont::Medium);
        const QString duration = QString::fromStdString(formatDuration(asset.contentLength()));
        const QSizeF size(QFontMetricsF(badgeFont).horizontalAdvance(duration) + 8,
                          lineHeight(badgeFont) + 3);
        const QRectF badge(cell.thumb.right() - 5 - size.width(), cell.thumb.bottom() - 5 - size.height(), size.width(),
                           size.height());
        painter.fillPath(rounded(badge, 3), QColor(0, 0, 0, 140));
        painter.setFont(badgeFont);
        painter.setPen(badgeText);
        painter.drawText(badge, Qt::AlignCenter, duration);
    }
    painter.restore();
    if (!list && isPicked) strokeInside(painter, cell.thumb, 6, Palette::inkColor(0.85), 1.5);

    const QColor nameColour = hovering || isPicked ? Palette::textColor() : Palette::textDimColor();
    double x, y, width;
    if (list) {
        x = cell.thumb.right() + 9;
        width = cell.rect.right() - 4 - x;
        // Adds up the same lines and gaps as relayout to centre the text block in its row. A line
        // added there has to be added here and in the drawing below as well.
        double textHeight = lineHeight(nameFont(true)) + 2 + lineHeight(subtitleFont());
        if (item.place) textHeight += 2 + lineHeight(placeFont());
        if (listing_->showsSnippets()) textHeight += 2 + saidHeight();
        y = cell.rect.top() + (cell.rect.height() - textHeight) / 2;
    } else {
        x = cell.rect.left() + 5;
        width = cell.rect.width() - 10;
        y = cell.thumb.bottom() + 5;
    }
    // Draws one shortened line at y and moves y to its lower edge. The gap before the next line is
    // added by the caller.
    const auto line = [&](const QFont& font, const QColor& colour, const QString& text, Qt::TextElideMode elide) {
        painter.setFont(font);
        painter.setPen(colour);
        const double height = lineHeight(font);
        painter.drawText(QRectF(x, y, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(text, elide, int(width)));
        y += height;
    };
    line(nameFont(list), nameColour, oneLine(asset.name), Qt::ElideMiddle);
    if (list) {
        y += 2;
        line(subtitleFont(), Palette::textFaintColor(), QString::fromStdString(LibraryText::assetSubtitle(asset)),
             Qt::ElideRight);
    }
    if (item.place) {
        y += list ? 2 : 2;
        line(placeFont(), Palette::textFaintColor(), oneLine(*item.place), Qt::ElideLeft);
    }
    if (listing_->showsSnippets()) {
        y += list ? 2 : 5;
        const auto& snippet = listing_->snippet(std::size_t(cell.item));
        // Where no words were found, the reserved room simply stays empty.
        if (!snippet) return;
        const auto said = saidDocument(*snippet, width);
        painter.save();
        painter.translate(x, y);
        said->drawContents(&painter, QRectF(0, 0, width, saidHeight()));
        painter.restore();
    }
}

void LibraryCanvas::paintThumb(QPainter& painter, const QRectF& thumb, const MediaAsset& asset, bool isOffline,
                               bool compact) const {
    painter.fillRect(thumb, QColor(0, 0, 0, 128));
    const bool scrubbingThis = scrub_ && scrub_->asset == asset.id;
    const QImage* picture = nullptr;
    // The scrubbed frame comes first, then the poster, then the symbol for the kind. While the
    // first frame of a scrub is still on its way, scrubFrame_ is null and the poster stays up
    // instead of flashing the symbol.
    if (scrubbingThis && !scrubFrame_.isNull()) picture = &scrubFrame_;
    else if (const auto poster = editor_.media().posters().find(asset.id); poster != editor_.media().posters().end())
        picture = &poster->second;
    if (picture && !picture->isNull()) {
        // Fill the thumbnail, keeping the picture's shape; the edges are cut off.
        const QSizeF size = QSizeF(picture->size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        // Centred, so equal parts are lost on opposite sides. A square picture in a thumbnail of
        // 160 by 90 is scaled to 160 by 160, and 35 fall away at the top and at the bottom.
        painter.drawImage(QRectF(thumb.center() - QPointF(size.width(), size.height()) / 2, size), *picture);
    } else {
        const char* symbol = asset.kind == MediaKind::video ? "film" : asset.kind == MediaKind::audio ? "waveform" : "photo";
        Glyph::paint(painter, thumb, symbol, compact ? 13 : 20, QFont::Normal,
                     asset.kind == MediaKind::audio ? Palette::textDimColor() : Palette::textFaintColor());
    }
    if (isOffline) {
        painter.fillRect(thumb, QColor(0, 0, 0, 153));
        Glyph::paint(painter, thumb, "exclamationmark.triangle.fill", compact ? 13 : 20, QFont::Normal, warningYellow);
    }
    // The stored x counts from the thumbnail's left edge and marks the middle of the line, so the
    // line, 1.5 wide, starts 0.75 before it.
    if (scrubbingThis) painter.fillRect(QRectF(thumb.left() + scrub_->x - 0.75, thumb.top(), 1.5, thumb.height()), Qt::white);
}

void LibraryCanvas::paintFolder(QPainter& painter, const Cell& cell, bool hovering) const {
    const bool list = layout_ == MediaLayout::list;
    const bool isPicked = picked(cell.pick);
    const QColor fill = isPicked  ? Palette::inkColor(0.12)
                        : hovering ? hoverFade_->blend(Qt::transparent, Palette::inkColor(Palette::current().hoverAlpha))
                                   : QColor(Qt::transparent);
    painter.fillPath(rounded(cell.rect, list ? 7 : 8), fill);
    if (list && isPicked) strokeInside(painter, cell.rect, 7, Palette::inkColor(0.18), 1);
    const double radius = list ? 5 : 6;
    painter.fillPath(rounded(cell.thumb, radius), Palette::inkColor(0.02));
    QColor folderColour = Palette::textDimColor();
    folderColour.setAlphaF(0.8f);
    Glyph::paint(painter, cell.thumb, "folder", list ? 14 : 21, QFont::Light, folderColour);
    if (cell.missing) {
        painter.fillPath(rounded(cell.thumb, radius), QColor(0, 0, 0, 115));
        Glyph::paint(painter, cell.thumb, "exclamationmark.triangle.fill", list ? 14 : 21, QFont::Normal, warningYellow);
    }
    if (!list && isPicked) strokeInside(painter, cell.thumb, 6, Palette::inkColor(0.85), 1.5);

    const QString name = oneLine(LibraryText::folderName(cell.pick.path));
    const long long count = listing_->tree().itemCount(cell.pick.path);
    const QColor nameColour = hovering || isPicked ? Palette::textColor() : Palette::textDimColor();
    if (list) {
        const double x = cell.thumb.right() + 9, width = cell.rect.right() - 4 - x;
        const double nameH = lineHeight(nameFont(true)), subH = lineHeight(subtitleFont());
        // Uses the two text heights that relayout reserved for a folder row, so the name and the
        // line below it are centred together.
        double y = cell.rect.top() + (cell.rect.height() - nameH - 2 - subH) / 2;
        painter.setFont(nameFont(true));
        painter.setPen(nameColour);
        painter.drawText(QRectF(x, y, width, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideMiddle, int(width)));
        y += nameH + 2;
        painter.setFont(subtitleFont());
        painter.setPen(Palette::textFaintColor());
        painter.drawText(QRectF(x, y, width, subH), Qt::AlignLeft | Qt::AlignVCenter,
                         cell.missing ? QStringLiteral("Missing") : QString::fromStdString(LibraryText::itemCount(count)));
        return;
    }
    const QRectF caption(cell.rect.left() + 5, cell.thumb.bottom() + 5, cell.rect.width() - 10, lineHeight(nameFont(false)));
    // The count stands at the right end of the same line, so the name gives up the count's width
    // plus 6. A missing folder shows no count and its name may use the full width.
    double nameWidth = caption.width();
    if (!cell.missing) {
        const QFont countFont = monospacedFont(10, QFont::Medium);
        const QString number = QString::number(count);
        const double countWidth = QFontMetricsF(countFont).horizontalAdvance(number);
        painter.setFont(countFont);
        painter.setPen(Palette::textFaintColor());
        painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter, number);
        nameWidth -= countWidth + 6;
    }
    painter.setFont(nameFont(false));
    painter.setPen(nameColour);
    painter.drawText(QRectF(caption.left(), caption.top(), nameWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, int(std::max(0.0, nameWidth))));
}

void LibraryCanvas::paintIncoming(QPainter& painter, const Cell& cell) const {
    const bool list = layout_ == MediaLayout::list;
    const bool isPicked = picked(cell.pick);
    painter.fillPath(rounded(cell.rect, list ? 7 : 8), isPicked ? Palette::inkColor(0.12) : QColor(Qt::transparent));
    if (list && isPicked) strokeInside(painter, cell.rect, 7, Palette::inkColor(0.18), 1);
    const double radius = list ? 5 : 6;
    painter.fillPath(rounded(cell.thumb, radius), Palette::inkColor(0.02));
    // An import has no picture to mark its bounds, so its thumbnail gets a faint outline even when
    // it isn't picked. A picked one in the list keeps the faint outline, as its whole row is
    // framed already.
    if (!list && isPicked) strokeInside(painter, cell.thumb, radius, Palette::inkColor(0.85), 1.5);
    else strokeInside(painter, cell.thumb, radius, Palette::inkColor(0.06), 1);
    spinner_->paint(painter, cell.thumb.center(), list ? 5 : 6, Palette::textDimColor());
    const QFont font = interfaceFont(list ? 11.5 : 11, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Palette::textFaintColor());
    const QRectF text = list ? QRectF(cell.thumb.right() + 9, cell.rect.top(), cell.rect.right() - cell.thumb.right() - 13,
                                      cell.rect.height())
                             : QRectF(cell.rect.left() + 5, cell.thumb.bottom() + 5, cell.rect.width() - 10, lineHeight(font));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Importing\u2026"));
}

// --- Pointer and keys -------------------------------------------------------------------------------

int LibraryCanvas::cellAt(QPointF point) const {
    // Gaps between cells and the outer padding belong to no cell. They give -1, and a press there
    // counts as a press on empty space.
    for (std::size_t index = 0; index < cells_.size(); ++index)
        if (cells_[index].rect.contains(point)) return int(index);
    return -1;
}

void LibraryCanvas::mousePressEvent(QMouseEvent* event) {
    const int index = cellAt(event->position());
    pressed_.reset();
    if (index < 0) {
        // Empty space: the picks go; a right press then opens the panel's menu.
        editor_.setMediaSelection({});
        editor_.setFolderSelection({});
        editor_.setIncomingSelection({});
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::RightButton) showBackgroundMenu(event->globalPosition().toPoint());
        update();
        return;
    }
    // A copy and not a reference: if the pick or the menu below leads to a new listing, cells_ is
    // rebuilt and a reference into it would dangle.
    const Cell cell = cells_[std::size_t(index)];
    if (event->button() == Qt::LeftButton) {
        // A plain press on a picked item keeps the picks for a drag; its release narrows them.
        narrowOnRelease_ = editor_.pressMedia(cell.pick, listing_->order);
        setFocus(Qt::MouseFocusReason);
        pressed_ = cell.pick;
        pressAt_ = event->position();
    } else if (event->button() == Qt::RightButton) {
        showItemMenu(cell, event->globalPosition().toPoint());
    }
    update();
}

void LibraryCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Only assets can be dragged out, and only after the usual drag distance, so a slightly shaky
    // click stays a click.
    if (pressed_ && pressed_->kind == MediaPick::Kind::asset && event->buttons() & Qt::LeftButton &&
        (event->position() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Copied before pressed_ is reset, since startDrag takes the id by reference and does not
        // return until the drag is over.
        const Uuid asset = pressed_->id;
        pressed_.reset();
        // The press has been used up by the drag, so a release that follows must not narrow the
        // picks.
        narrowOnRelease_ = false;
        startDrag(asset);
        return;
    }
    hover(event->position());
}

void LibraryCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Both values are cleared before anything else happens, so a press is used at most once. The
    // item may have left the listing since the press, which is why its cell is looked up again
    // below.
    const std::optional<MediaPick> pick = std::exchange(pressed_, std::nullopt);
    const bool narrow = std::exchange(narrowOnRelease_, false);
    // A press on a picked item that ended without a drag is a click: the picks narrow to the item.
    if (pick && narrow && event->button() == Qt::LeftButton && cellRect(*pick)) {
        editor_.pickMedia(*pick, listing_->order, Qt::NoModifier);
        update();
    }
}

void LibraryCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = cellAt(event->position());
    if (index < 0 || event->button() != Qt::LeftButton) return;
    const MediaPick pick = cells_[std::size_t(index)].pick;
    // The press before a double click has already picked the item. An asset goes to the playhead,
    // a folder opens, and an import that is still running does nothing.
    if (pick.kind == MediaPick::Kind::asset) editor_.addAtPlayhead(DragPayload::asset(pick.id));
    else if (pick.kind == MediaPick::Kind::folder) LibraryMenus::openFolder(editor_, pick.path, clearSearch);
}

void LibraryCanvas::leaveEvent(QEvent*) { hover(std::nullopt); }

void LibraryCanvas::hover(std::optional<QPointF> point) {
    const int index = point ? cellAt(*point) : -1;
    const std::optional<MediaPick> now = index < 0 ? std::nullopt : std::optional(cells_[std::size_t(index)].pick);
    if (now != hovered_) {
        hovered_ = now;
        // One fade serves the whole canvas. When the pointer goes straight from one item to the
        // next, switching it off and on again treats the new item as a fresh hover.
        hoverFade_->setHovering(false);
        hoverFade_->setHovering(now.has_value());
        update();
    }
    // Scrubbing: a video's picture under the pointer; other kinds, missing media and empty lengths do nothing.
    const LibraryListing::Item* item =
        index >= 0 && cells_[std::size_t(index)].item >= 0 ? &listing_->assets[std::size_t(cells_[std::size_t(index)].item)] : nullptr;
    // An item is only found when there is a point, so the point can be read here. The pointer has
    // to be over the thumbnail itself; the name beside or below it does not scrub.
    const bool scrubbable = item && item->asset->kind == MediaKind::video && item->asset->contentLength() > 0 &&
                            !offline(*item->asset) && cells_[std::size_t(index)].thumb.contains(*point);
    if (!scrubbable) {
        // Also covers a move from a video's thumbnail to its own caption: the item is still the
        // same, but the scrub ends.
        if (scrub_ && (!item || item->asset->id != scrub_->asset || item->asset->kind == MediaKind::video)) endScrub();
        return;
    }
    // Ending the old scrub first drops its frame, which would otherwise be painted in the new
    // asset's thumbnail until that one's own picture arrives.
    if (scrub_ && scrub_->asset != item->asset->id) endScrub();
    const QRectF thumb = cells_[std::size_t(index)].thumb;
    const MediaAsset asset = *item->asset;
    const LibraryText::ScrubStep step =
        LibraryText::scrubStep(point->x() - thumb.left(), thumb.width(), sourceBounds(asset, false));
    // Set before a frame is requested, because the callback compares its id with scrub_ and drops
    // the frame if they differ.
    scrub_ = Scrub{asset.id, step.x};
    // A picture from the asset's strip can be shown at once. Without one, a single frame is
    // requested, and the callback holds the canvas through a QPointer because the canvas may be
    // gone by the time it runs.
    if (auto strip = editor_.media().stripImage(asset, step.fraction)) {
        scrubFrame_ = *strip;
    } else {
        editor_.media().scrubFrame(asset.id, step.frameTime, [self = QPointer(this), id = asset.id](QImage frame) {
            // A frame that arrives after the pointer left is dropped.
            if (!self || !self->scrub_ || self->scrub_->asset != id) return;
            self->scrubFrame_ = std::move(frame);
            self->update();
        });
    }
    editor_.sourcePreview().show(asset, editor_.media(), step.previewTime);
    update(thumb.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void LibraryCanvas::endScrub() {
    // Without a running scrub the shared source preview is left alone, so a pointer that merely
    // leaves the canvas does not clear a preview shown by something else.
    if (!scrub_) return;
    scrub_.reset();
    scrubFrame_ = QImage();
    editor_.sourcePreview().clear();
    update();
}

void LibraryCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        editor_.deleteSelection(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LibraryCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // Right presses open their menus themselves; the keyboard's menu key opens the panel's.
    if (event->reason() == QContextMenuEvent::Keyboard) showBackgroundMenu(event->globalPos());
}

void LibraryCanvas::showMenu(QMenu* menu, const QPoint& global) {
    if (menu_) menu_->close();
    // popup returns at once, so the menu cannot be deleted by its caller; it deletes itself when
    // it closes. An earlier menu is closed first, which leaves at most one open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_ = menu;
    menu->popup(global);
}

void LibraryCanvas::showItemMenu(const Cell& cell, const QPoint& global) {
    auto* menu = new QMenu(this);
    const int count = pickedCount();
    switch (cell.pick.kind) {
    case MediaPick::Kind::asset: {
        const LibraryListing::Item* item = listing_->asset(cell.pick.id);
        // The item may no longer be listed. The menu has not reached showMenu yet, so it would not
        // delete itself and is deleted here.
        if (!item) return delete menu;
        LibraryMenus::fillAssetMenu(*menu, editor_,
                                    {*item->asset, offline(*item->asset), picked(cell.pick), count,
                                     editor_.sequenceMatches(*item->asset)});
        break;
    }
    case MediaPick::Kind::folder:
        LibraryMenus::fillFolderMenu(*menu, editor_, listing_->tree(), {cell.pick.path, picked(cell.pick), count},
                                     clearSearch);
        break;
    case MediaPick::Kind::incoming: LibraryMenus::fillIncomingMenu(*menu, editor_, cell.pick.id); break;
    }
    showMenu(menu, global);
}

void LibraryCanvas::showBackgroundMenu(const QPoint& global) {
    auto* menu = new QMenu(this);
    // Asks the layout callback for the current choice if one is set, and otherwise uses the layout
    // given with the last listing.
    LibraryMenus::fillBackgroundMenu(*menu, editor_, layout ? layout() : layout_, setLayout);
    showMenu(menu, global);
}

void LibraryCanvas::startDrag(const Uuid& asset) {
    // The editor learns of the drag before it starts, so it already knows the payload when the
    // first drag events arrive.
    editor_.beginDrag(DragPayload::asset(asset));
    auto* drag = new QDrag(this);
    drag->setMimeData(dragMimeData(editor_.assetDragString(asset)).release());
    // The drag picture is the cell as it is painted now, with its pick and hover marks. An asset
    // without a cell is dragged without a picture.
    if (const auto rect = cellRect(MediaPick::asset(asset))) drag->setPixmap(grab(rect->toAlignedRect()));
    // A caller can put its own function in place of the system's drag. Without one, exec waits
    // here until the drop.
    if (runDrag) {
        runDrag(*drag);
        drag->deleteLater();  // as the window system's drag does when it ends
    } else {
        drag->exec(Qt::CopyAction);
    }
}

QString LibraryCanvas::toolTipAt(QPointF point) const {
    const int index = cellAt(point);
    if (index < 0 || !listing_) return {};
    const Cell& cell = cells_[std::size_t(index)];
    switch (cell.pick.kind) {
    case MediaPick::Kind::asset:
        // Grid assets have no tooltip, while folders and imports have one in both layouts.
        if (layout_ != MediaLayout::list) return {};
        if (const LibraryListing::Item* item = listing_->asset(cell.pick.id))
            return LibraryText::plainToolTip(LibraryText::assetDescription(*item->asset));
        return {};
    case MediaPick::Kind::folder:
        return LibraryText::plainToolTip(LibraryText::folderHelp(LibraryText::folderName(cell.pick.path), cell.missing,
                                                                 listing_->tree().itemCount(cell.pick.path)));
    case MediaPick::Kind::incoming: return QString::fromLatin1(LibraryText::incomingHelp);
    }
    return {};
}

bool LibraryCanvas::event(QEvent* event) {
    // The items are not widgets, so a single tooltip set on the canvas could not tell them apart.
    // The text is looked up for each request, and an empty one hides the tip left over from the
    // previous item.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace lumivane
