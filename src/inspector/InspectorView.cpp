/*
 * Keeps the inspector's widgets in step with the editor. Changes of the project, selection,
 * captions or transcripts lead to refresh, which builds a new plan, updates the header and matches
 * the planned sections against the ones on show. Matching sections keep their widgets, new ones
 * are made and the rest retired; then the rows are refreshed from the new plan. Once the editor is
 * destroyed, refresh does nothing.
 */
#include "inspector/InspectorView.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/EditorModel.h"
#include "inspector/CaptionSection.h"
#include "inspector/CaptionStyleSection.h"
#include "inspector/FadeSection.h"
#include "inspector/FrameRateSection.h"
#include "inspector/FrameSection.h"
#include "inspector/GradeSection.h"
#include "inspector/InspectorHeader.h"
#include "inspector/InspectorSection.h"
#include "inspector/PlaybackSection.h"
#include "inspector/RetiredWidget.h"
#include "inspector/SolidSection.h"
#include "inspector/TextSection.h"
#include "inspector/TextTransformSection.h"
#include "inspector/TransformSection.h"
#include "inspector/TransitionsSection.h"
#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

InspectorView::InspectorView(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("inspector");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new InspectorHeader(this);
    column->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    themeScrollBars(*scroll_);
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(16, 4, 16, 18);
    columnLayout_->setSpacing(22);
    // The trailing stretch takes up spare height, so the sections stay packed at the top; refresh
    // inserts them at indexes before it.
    columnLayout_->addStretch(1);
    scroll_->setWidget(column_);
    column->addWidget(scroll_, 1);

    connect(&model_, &EditorModel::projectChanged, this, &InspectorView::refresh);
    connect(&model_, &EditorModel::selectionChanged, this, &InspectorView::refresh);
    connect(&model_, &EditorModel::captionSelectionChanged, this, &InspectorView::refresh);
    connect(&model_, &EditorModel::captionsFocusedChanged, this, &InspectorView::refresh);
    connect(&model_, &EditorModel::transcriptsChanged, this, &InspectorView::refresh);  // "Listening…"
    // An editor that goes first takes the rows with it at once: rows answer the end of a gesture by
    // calling the editor, and hiding them later (as a closing window does) would call a gone editor.
    connect(&model_, &QObject::destroyed, this, [this] {
        // Set before the rows are deleted, so a refresh set off from here on returns before it
        // touches the model_ reference.
        modelGone_ = true;
        for (const Entry& e : entries_) delete e.frame;
        entries_.clear();
    });
    refresh();
}

InspectorView::~InspectorView() = default;

QSize InspectorView::sizeHint() const { return {320, 640}; }

std::vector<InspectorSection*> InspectorView::sections() const {
    std::vector<InspectorSection*> frames;
    for (const Entry& e : entries_) frames.push_back(e.frame);
    return frames;
}

InspectorSection* InspectorView::section(const QString& title) const {
    for (const Entry& e : entries_)
        if (e.frame->title() == title) return e.frame;
    return nullptr;
}

InspectorView::Entry InspectorView::makeSection(const InspectorPlan::Section& spec) {
    ++sectionsMade_;
    Entry entry{spec, new InspectorSection(QString::fromStdString(spec.title), spec.collapsedByDefault,
                                           model_.preferences(), column_),
                nullptr};
    using Kind = InspectorPlan::Kind;
    QWidget* content = nullptr;
    // Takes the concrete type, so one object can be stored both as the entry's refreshable rows
    // and as the QWidget that the frame takes over.
    const auto use = [&](auto* rows) {
        entry.content = rows;
        content = rows;
    };
    switch (spec.kind) {
        case Kind::playback: use(new PlaybackSection(model_, drags_)); break;
        case Kind::transform: use(new TransformSection(model_, drags_)); break;
        case Kind::textTransform: use(new TextTransformSection(model_)); break;
        case Kind::frame: use(new FrameSection(model_)); break;
        case Kind::frameRate: use(new FrameRateSection(model_)); break;
        case Kind::transitions: use(new TransitionsSection(model_)); break;
        case Kind::pictureFade: use(new FadeSection(model_, false)); break;
        case Kind::soundFade: use(new FadeSection(model_, true)); break;
        case Kind::grade: use(new GradeSection(model_)); break;
        case Kind::text: use(new TextSection(model_)); break;
        case Kind::solid: use(new SolidSection(model_)); break;
        case Kind::caption: use(new CaptionSection(model_)); break;
        case Kind::style: use(new CaptionStyleSection(model_)); break;
    }
    if (content) entry.frame->setContent(content);
    return entry;
}

void InspectorView::refresh() {
    if (modelGone_) return;
    const Project& project = model_.project();
    static const std::vector<CaptionBlock> noBlocks;
    // The blocks are asked for only when the plan would use them; a clip selection gets the shared
    // empty list.
    const bool captions =
        InspectorPlan::wantsCaptions(project, model_.selection(), model_.captionSelection(), model_.captionsFocused());
    plan_ = InspectorPlan::make(project, model_.selection(), model_.captionSelection(), model_.captionsFocused(),
                                captions ? model_.captionBlocks() : noBlocks);
    header_->display(QString::fromStdString(plan_.symbol), QString::fromStdString(plan_.title));

    std::vector<Entry> next;
    next.reserve(plan_.sections.size());
    for (const InspectorPlan::Section& spec : plan_.sections) {
        // Kind and title must both agree, as a frame's title is set when it is made and keys its
        // collapsed state. Picking a sound beside a lone video turns "Fade" into "Video fade", so
        // that section is made anew, while "Grade" keeps its widgets and any gesture running in
        // them.
        auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.frame && e.spec.kind == spec.kind && e.spec.title == spec.title;
        });
        if (kept != entries_.end()) {
            next.push_back(*kept);
            // Marks the entry as taken, so it can't match again and the loop below retires just
            // the frames the new plan dropped.
            kept->frame = nullptr;
        } else {
            next.push_back(makeSection(spec));
        }
    }
    for (const Entry& gone : entries_) retireWidget(gone.frame);  // the kept ones are null here
    entries_ = std::move(next);

    // Going up from 0, the places before i are already settled and inserting at i leaves them
    // alone. With Playback and Grade on show and Transform planned between them, Transform is not
    // in the layout yet (index -1) and goes in at 1; Grade is then found at 2 and stays.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        InspectorSection* frame = entries_[i].frame;
        const int at = static_cast<int>(i);
        if (columnLayout_->indexOf(frame) != at) {
            columnLayout_->removeWidget(frame);
            columnLayout_->insertWidget(at, frame);
        }
        // Rows get the plan before a new frame is first shown, so it appears with its values
        // filled in. Kept rows need it too, since the plan holds copies of clips that an edit puts
        // out of date.
        if (entries_[i].content) entries_[i].content->refresh(plan_, *frame);
        if (frame->isHidden()) frame->show();
    }
}

void InspectorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scroll area, its viewport and the column leave their backgrounds unfilled, so this
    // colour shows behind the sections.
    painter.fillRect(rect(), Palette::panelColor());
}

}  // namespace lumivane
