#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListView;
class QStringListModel;

namespace lumivane {

class FontRow;
class TextLabel;

// The searchable list of font families that the text rows' font picker opens in a popup: a panel 260 ×
// 360 in the panel colour holding a search row ("magnifyingglass", a field "Search fonts"), a hairline,
// and a lazily drawn list of FontRows: "System" (the empty family) first, then the installed families.
// A query (trimmed) keeps the rows whose shown name contains it, ignoring case; with none left the list
// shows "No fonts match".
//
// Clicking a row calls `onPick` with its family (also the selected one); Return in the search field
// picks the first row, and does nothing when none is left. When the list comes on screen its search
// field takes the focus and the selected family's row is scrolled to the middle (as far as the list's
// ends allow; not at all when the family is not installed).
//
// Thread contract: main thread only.
class FontList : public QWidget {
    Q_OBJECT

public:
    FontList(QString selection, std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
    ~FontList() override;

    // The installed families, read once per process.
    static const QStringList& allFamilies();
    // The families listed for a query: "" (the system font) first, then allFamilies(), filtered.
    static QStringList matches(const QString& query);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    // The families listed now.
    QStringList listed() const;
    bool showsEmptyText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void filter();
    void scrollToSelection();

    QString selection_;
    std::function<void(const QString&)> onPick_;
    QLineEdit* search_;
    QListView* list_;
    QStringListModel* rows_;
    FontRow* delegate_;
    TextLabel* empty_;
};

}  // namespace lumivane
