#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The look the client pages share with the front page: white cards with a
// hairline border on the window's colour, the main action of a page in the
// accent colour, and the title bars of the one-column client data page.
namespace ClientPageStyle {

inline constexpr int kPageMargin = 14;
inline constexpr int kSpacing = 8;

// A white panel with a rounded hairline border.
QFrame* Card(QWidget* parent, const char* objectName);
// A push button that Enter in a field does not press; the primary one is
// drawn in the accent colour.
QPushButton* Button(const QString& text, const char* objectName, QWidget* parent,
                    bool primary = false);
// A section title bar ("Terveydentila", ...).
QLabel* TitleBar(const QString& text, QWidget* parent, const char* objectName);
// A caption above a list ("Käynnit").
QLabel* Caption(const QString& text, QWidget* parent);
// Draws a read-only field on the window's colour.
void MarkReadOnly(QWidget* field);
// The widget a page lays its content on: it fills the page and scrolls
// when the window is smaller than the content can shrink to, so that no
// control is squeezed over another.
QWidget* ScrollingContent(QWidget* page, const char* scrollBoxName);

}  // namespace ClientPageStyle
