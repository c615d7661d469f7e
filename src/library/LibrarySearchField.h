#pragma once

#include <QWidget>

class QLineEdit;

namespace lumivane {

class HoverFade;

// The library's search field: a 26-point rounded field with a magnifying glass (a speech bubble once a
// quotation mark is typed), the text and, while there is text, a clear button that keeps the focus.
// Escape clears the text and gives up the focus. Main thread.
class LibrarySearchField : public QWidget {
    Q_OBJECT

public:
    explicit LibrarySearchField(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);  // no textEdited
    void setPrompt(const QString& prompt);
    QLineEdit& edit() { return *edit_; }

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF iconRect() const;
    QRectF clearRect() const;
    void update(const QString& text, bool edited);
    void applyColours();

    QLineEdit* edit_;
};

}  // namespace lumivane
