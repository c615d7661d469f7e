#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "model/Marker.h"
#include "model/Uuid.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace lumivane {

class EditorModel;
class MarkerRow;

// The marker's editor: its name, its tint, a delete button and, with two markers or more, the list of all
// markers for jumping between them. 270 points wide on the theme's panel colour. Every change goes through
// the editor: a rename is a live edit that becomes one undo step 0.8 s after typing stops, a tint and a
// deletion are one commit each. A marker that vanished while the panel is open leaves it harmless: no
// time, no ringed swatch, and its commands change nothing.
//
// The timeline canvas shows it as a popup over its window and closes it when editingMarker is cleared;
// `closed` tells the canvas whenever it goes out of sight, however that came about. Its size is whole as
// soon as a change is made (a list made anew counts at once, not a turn later), and it stays 270 wide
// whether the list's scroll bar shows or not.
//
// Thread contract: main thread only.
class MarkerPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 270;
    static constexpr int listMaxHeight = 196;

    MarkerPanel(EditorModel& model, Uuid id, QWidget* parent = nullptr);

    const Uuid& id() const { return id_; }
    // Another marker: the name field takes its name and the list marks it.
    void setID(Uuid id);
    // The project's marker with the id, none when it has gone.
    std::optional<Marker> marker() const;

    QLineEdit* nameField() const { return name_; }
    QLabel* timeLabel() const { return time_; }
    QAbstractButton* swatch(MarkerTint tint) const { return swatches_[static_cast<std::size_t>(tint)]; }
    QAbstractButton* deleteButton() const { return delete_; }
    // The list, none with fewer than two markers.
    QScrollArea* list() const { return list_; }
    const std::vector<MarkerRow*>& rows() const { return rows_; }

    // Shades of the theme's ink for the panel's border and a highlighted row.
    static QColor borderShade();
    static QColor rowHighlightShade();

signals:
    void closed();
    // Its size changed (a list that came, went or grew): whoever placed it places it again.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuildList();
    void restyle();
    void rename(const QString& text);
    void setTint(MarkerTint tint);
    void finish();
    void jumpToMarker(const Uuid& id);
    QString timeText(double seconds) const;

    EditorModel& model_;
    Uuid id_;
    QLabel* time_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::vector<QAbstractButton*> swatches_;
    QAbstractButton* delete_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* divider_ = nullptr;
    QScrollArea* list_ = nullptr;
    std::vector<MarkerRow*> rows_;
    std::vector<Marker> listed_;  // what the list shows
};

}  // namespace lumivane
