#pragma once

#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;
class TFlowLayout;
class TKuvoEdit;
class TKuvoGroupBox;
class TKuvoScrollBox;

// The look every page of the main window shares (and the dialogs opened
// from them): one page margin and spacing, white cards and group boxes
// with a hairline border on the window's colour, read-only fields on a
// tinted ground, buttons with room around their captions and the page's
// main action in the accent colour, and rows of buttons that wrap onto
// more lines in a narrow window rather than being cut.
namespace PageLook {

inline constexpr int kPageMargin = 14;
inline constexpr int kSpacing = 10;
// The height of the buttons of the pages and dialogs, and the narrowest
// one (short captions such as "OK").
inline constexpr int kButtonHeight = 30;
inline constexpr int kButtonMinimumWidth = 88;

// Margins and spacing of a page's outer layout.
void SetPageMargins(QLayout& layout);

// Fills the page with a scroll box (scrolling down when the window is too
// low for the page) and answers the sheet inside it, which the page's
// content goes into. The content is laid out to the box's width, so the
// page never scrolls sideways as long as its rows can wrap.
QWidget* ScrollingSheet(QWidget& page, const char* boxName, const char* sheetName = nullptr,
                        TKuvoScrollBox** box = nullptr);

// A group box in the program's look; its children go straight into it, so
// that the mouse wheel passes through to the page (TKuvoGroupBox).
TKuvoGroupBox* GroupBox(const QString& title, const char* name, QWidget* parent);

// A field that shows a value but cannot be edited; it still takes the
// focus by click, so its text can be selected and copied.
TKuvoEdit* ReadOnlyEdit(const char* name, QWidget* parent);
// Draws a field that cannot be edited on the tinted ground.
void MarkReadOnly(QWidget& field);

// A field label, aligned to the field it names.
QLabel* FieldLabel(const QString& text, QWidget* parent);
// A section title bar ("Terveydentila", ...).
QLabel* TitleBar(const QString& text, QWidget* parent, const char* name);
// A caption above a list ("Käynnit").
QLabel* Caption(const QString& text, QWidget* parent);

// A push button with SetupButton's look that Enter in a field does not
// press; the primary one is the page's main action (SetPrimary).
QPushButton* Button(const QString& text, const char* name, QWidget* parent, bool primary = false);
// A push button of the pages and dialogs: its height and room around the
// caption; the name when given. Call it after the caption is set.
void SetupButton(QPushButton& button, const char* name = nullptr);
// The accent colour of the page's main button ("Hae"); the button keeps
// room for its caption in this look too.
void SetPrimary(QPushButton& button);

// A row of buttons that wraps when the page is narrow (TFlowLayout).
TFlowLayout* ButtonRow(QWidget* parent = nullptr);
// The bar of buttons at the bottom of a page: a hairline above, the page's
// background; its row wraps like ButtonRow.
QWidget* ButtonBar(QWidget* parent, TFlowLayout*& layout);

}  // namespace PageLook
