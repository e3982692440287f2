#pragma once

#include <QString>
#include <QStringList>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;
class TKuvoEdit;
class TKuvoGroupBox;
class TKuvoScrollBox;

// The look the invoice pages share: page margins, the white group boxes,
// read-only fields and the report-style lists.
namespace InvoicePageLook {

inline constexpr int kPageMargin = 16;
inline constexpr int kSpacing = 12;
// The height of the button rows at the bottom of the pages.
inline constexpr int kButtonHeight = 30;
inline constexpr int kButtonMinimumWidth = 96;

// Margins and spacing of a page's outer layout.
void SetPageMargins(QLayout& layout);

// Fills the page with a scroll box (scrolling when the window is too small
// for the page) and answers the sheet inside it, which the page's content
// goes into.
QWidget* ScrollingSheet(QWidget& page, const char* boxName, const char* sheetName,
                        TKuvoScrollBox** box = nullptr);

// A group box in the program's look; its children go straight into it, so
// that the mouse wheel passes through to the page (TKuvoGroupBox).
TKuvoGroupBox* GroupBox(const QString& title, const char* name, QWidget* parent);

// A field that shows a value but cannot be edited; it still takes the
// focus by click, so its text can be selected and copied.
TKuvoEdit* ReadOnlyEdit(const char* name, QWidget* parent);

// A field label, aligned to the field it names.
QLabel* FieldLabel(const QString& text, QWidget* parent);

// A push button with SetupButton's look.
QPushButton* Button(const QString& text, const char* name, QWidget* parent);

// A push button of the pages and dialogs, with its caption set: its
// height and room around the caption; the name when given.
void SetupButton(QWidget& button, const char* name = nullptr);

// The accent colour of the page's main button ("Hae").
void SetPrimary(QWidget& button);

// The bar of buttons at the bottom of a page: a hairline above, the page's
// background.
QWidget* ButtonBar(QWidget* parent, QHBoxLayout*& layout);

}  // namespace InvoicePageLook
