/*
 * Builds the change-history window that the client, invoice and visit histories share, and fills
 * it with one record's entries. The constructor lays out three read-only fields on top, a vertical
 * splitter with the entry list above a text box, and a button row that ends with "Sulje". Fill
 * then sets the caption and the record's dates, and adds one list row per entry. It also keeps
 * each entry's full text in m_texts under the same index the row gets as its id. Selecting a row
 * copies that text into the box. Derived windows add their buttons with AddButton in their
 * constructors and call Execute after Fill.
 */
#include "ui/history/FormChanges.h"

#include "foundation/Guarded.h"
#include "ui/DialogPlacement.h"
#include "ui/lists/KuvoListView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A list cell holds at most this much of an entry's lines: long texts
// (a visit's notes) are shown in full in the box below.
constexpr int kMaxCellText = 400;

// The field is read-only and takes focus only by a click, so Tab passes it by while its text can
// still be selected. Its Base colour is set to the Window colour, so it looks like part of the
// dialog rather than like an input.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
  return edit;
}

}  // namespace

// Every child widget is created in the initializers with the dialog as its parent. m_buttonRow has
// no parent until it is added to the main layout at the end. The window flags keep only the title
// and the close button.
TFormChanges::TFormChanges(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editCreateDate(ReadOnlyEdit(this, "EditCreateDate")),
      m_editChangeDate(ReadOnlyEdit(this, "EditChangeDate")),
      m_editAddedBy(ReadOnlyEdit(this, "EditAddedBy")),
      m_listViewChanges(new TKuvoListView(this)),
      m_memoChanges(new QPlainTextEdit(this)),
      m_buttonRow(new QHBoxLayout),
      m_buttonClose(new QPushButton(tr("Sulje"), this)) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setModal(true);
  resize(760, 540);
  setMinimumSize(480, 360);

  auto* top = new QGridLayout;
  top->setHorizontalSpacing(8);
  top->setVerticalSpacing(6);
  // Each field takes two grid columns, with the label at 2×column and the edit after it. For
  // column 2 the label goes to grid column 4 and the edit to 5. Only the edit columns stretch.
  const auto addField = [&](int column, const QString& text, QLineEdit* edit) {
    auto* label = new QLabel(text, this);
    label->setBuddy(edit);
    top->addWidget(label, 0, column * 2);
    top->addWidget(edit, 0, column * 2 + 1);
    top->setColumnStretch(column * 2 + 1, 1);
  };
  addField(0, tr("Lisätty"), m_editCreateDate);
  addField(1, tr("Muokattu"), m_editChangeDate);
  addField(2, tr("Lisääjä"), m_editAddedBy);

  m_listViewChanges->setObjectName(QStringLiteral("ListViewChanges"));
  m_listViewChanges->SetColumns(
      {{tr("Päivämäärä"), 150}, {tr("Käyttäjä"), 80}, {tr("Muutokset"), 0}}, false);
  connect(m_listViewChanges, &TKuvoListView::SelectionChanged, this,
          Guarded([this] { ListViewChangesSelectItem(); }));

  m_memoChanges->setObjectName(QStringLiteral("MemoChanges"));
  m_memoChanges->setReadOnly(true);
  // Wrapping at any character as a fallback keeps long texts without spaces inside the box's
  // width.
  m_memoChanges->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_memoChanges->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("SplitterChanges"));
  // Neither pane can be dragged down to nothing. Extra height is shared between the list and the
  // box at 3:2.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(m_listViewChanges);
  splitter->addWidget(m_memoChanges);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);

  m_buttonClose->setObjectName(QStringLiteral("ButtonClose"));
  // With auto-default off, Enter pressed in the list does not press the button and close the
  // dialog.
  m_buttonClose->setAutoDefault(false);
  m_buttonClose->setMinimumWidth(96);
  // Closing by the button or by Escape ends exec with Rejected. A derived window can tell these
  // apart from an accept() of its own.
  connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::reject);
  m_buttonRow->setSpacing(8);
  m_buttonRow->addStretch(1);
  m_buttonRow->addWidget(m_buttonClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addLayout(m_buttonRow);
}

// A new button is inserted just before the last item, which is "Sulje"; the stretch stays first.
// With stretch and "Sulje" (count 2) a button goes to index 1. A second one goes to index 2. So
// added buttons keep their order, left of "Sulje".
void TFormChanges::AddButton(QPushButton* button) {
  button->setAutoDefault(false);
  m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
}

// An unset date comes back unchanged, so no time-zone shift is applied to it. A set one is rebuilt
// from its date and time parts as a UTC moment and then converted to local time.
TDateTime TFormChanges::UtcToLocal(TDateTime utc) {
  if (!IsDateSet(utc)) {
    return utc;
  }
  QDateTime moment(utc.ToQDate(), utc.ToQTime(), Qt::UTC);
  return TDateTime::FromQDateTime(moment.toLocalTime());
}

void TFormChanges::Fill(const QString& caption, TDateTime createDate, TDateTime changeDate,
                        const QString& addedBy, const std::vector<TChangeHistoryRow>& rows) {
  setWindowTitle(caption);
  m_editCreateDate->setText(DateTimeToText(createDate));
  m_editChangeDate->setText(DateTimeToText(changeDate));
  m_editAddedBy->setText(addedBy);
  // The window can be filled again, so the texts of an earlier fill are dropped. Row ids index
  // m_texts from 0 in the given order.
  m_texts.clear();
  m_texts.reserve(rows.size());
  TListRows items;
  for (const TChangeHistoryRow& row : rows) {
    // The cell joins the lines with "; " (lines "a" and "b" give "a; b"). It is cut to
    // kMaxCellText characters, made one line and its runs of whitespace collapsed.
    items.Add(static_cast<int>(m_texts.size()),
              {DateTimeToText(UtcToLocal(row.date)), row.userName,
               SingleLine(row.lines.join(QStringLiteral("; ")).left(kMaxCellText)).simplified()});
    // The box gets the full text with one line per change line.
    m_texts.push_back(row.lines.join(QLatin1Char('\n')));
  }
  m_listViewChanges->SetRows(std::move(items), false);
  // No entry is chosen until the user chooses one.
  m_listViewChanges->SelectRow(-1);
  // The current index is cleared as well, so no row is marked as current either. With nothing
  // selected the box starts empty.
  m_listViewChanges->setCurrentIndex(QModelIndex());
  m_memoChanges->clear();
}

int TFormChanges::SelectedRow() const {
  return m_listViewChanges->SelectedRow();
}

// With -1 the box is emptied. Otherwise the row indexes m_texts, which Fill built with one text
// per listed row.
void TFormChanges::ListViewChangesSelectItem() {
  const int row = SelectedRow();
  QString text = row >= 0 ? m_texts[static_cast<size_t>(row)] : QString();
  // Texts typed on Windows keep their CR LF; the box shows one line break.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  m_memoChanges->setPlainText(text);
}

// The list takes the focus, so the arrow keys move through the entries at once. exec blocks until
// the window closes and returns Accepted or Rejected.
int TFormChanges::Execute() {
  CentreOnOwner(*this);
  m_listViewChanges->setFocus(Qt::OtherFocusReason);
  return exec();
}
