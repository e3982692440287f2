/*
 * Builds the printouts page: a monthly-report card with a year field and a print button, and one
 * template card per report kind, each with a list and five buttons, all inside a scroll box. The
 * cards sit in a grid that switches between one and two columns as the page's width changes. Each
 * card's signals carry its kind string into shared handlers, which find the card by kind in
 * m_groups and pass list positions to a TTemplateActions made on first use. After a successful
 * add, copy, rename or delete, that kind's list is refilled. Printing the monthly report asks for
 * a template, prepares it for the typed year or the current year, and shows it through the hook
 * from SetMonthlyPrinting or in the preview window.
 */
#include "ui/printouts/PrintoutsPage.h"

#include "foundation/Clock.h"
#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportdesigner/ReportPreview.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/FormInputQuery.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/PageLook.h"
#include "ui/lists/KuvoListView.h"
#include "ui/main/KuvoStyle.h"
#include "ui/printouts/FormReportSelection.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every card's fixed width; ArrangeGroups uses it to decide whether two cards fit side by side.
constexpr int kGroupWidth = 528;
constexpr int kListHeight = 112;
constexpr int kButtonWidth = 96;
constexpr int kSpacing = 10;
constexpr int kMargin = 16;

// The template actions' windows: the input dialog for names, the Yes / No
// / Cancel question of the designer and the designer itself, whose close
// handler is the program's for as long as it is open.
TTemplateDialogs DesktopDialogs(QWidget& owner) {
  TTemplateDialogs dialogs;
  // Works on a copy of the initial text so AskText can edit it; a cancelled dialog gives nullopt,
  // otherwise the edited text.
  dialogs.askText = [](const QString& title, const QString& prompt,
                       const QString& initialText) -> std::optional<QString> {
    QString text = initialText;
    if (!AskText(title, prompt, text)) {
      return std::nullopt;
    }
    return text;
  };
  // Yes is the default button; any result other than Yes or No, including closing the box, maps to
  // scaCancel.
  dialogs.askSaveChanges = [](const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBoxSaveChanges"));
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
      case QMessageBox::Yes:
        return scaYes;
      case QMessageBox::No:
        return scaNo;
      default:
        return scaCancel;
    }
  };
  dialogs.design = [&owner](TReport& report,
                            const std::function<TDesignerCloseVerdict()>& closing) {
    // The installed handler turns the caller's verdict into the designer's close action, and the
    // one it replaces is kept. dcvStay, and any value the switch does not list, ends in dcaStay.
    TDesignerCloseHandler previous = TReportDesigner::SetCloseHandler([&closing] {
      switch (closing()) {
        case dcvKeepChanges:
          return dcaSave;
        case dcvDiscard:
          return dcaDiscard;
        case dcvStay:
          break;
      }
      return dcaStay;
    });
    // Puts the previous handler back when this lambda returns or throws, so the installed one,
    // which holds closing by reference, never outlives this call.
    const auto restore =
        qScopeGuard([&previous] { TReportDesigner::SetCloseHandler(std::move(previous)); });
    // The designer is parented to the page's top-level window, and exec blocks until it closes.
    TReportDesigner designer(report, owner.window());
    designer.setObjectName(QStringLiteral("ReportDesigner"));
    designer.exec();
  };
  return dialogs;
}

TKuvoButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new TKuvoButton(text, parent);
  button->setObjectName(name);
  // As wide as the caption needs, in any language; the row wraps when the
  // captions are long.
  PageLook::SetupButton(*button);
  // Never narrower than kButtonWidth, even for a short caption, and wider when SetupButton has
  // already asked for more.
  button->setMinimumWidth(std::max(button->minimumWidth(), kButtonWidth));
  return button;
}

}  // namespace

TPrintoutsPage::TPrintoutsPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_session(context.session),
      m_scrollBox(new TKuvoScrollBox(this)),
      m_content(new TKuvoPanel) {
  setObjectName(QStringLiteral("PanelReports"));
  // White cards on the window's background, as on the other pages.
  setStyleSheet(
      QStringLiteral(
          "TKuvoGroupBox { background: white; border: 1px solid %1; border-radius: 6px;"
          "  margin-top: 14px; padding: 10px 6px 6px 6px; }"
          "TKuvoGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
          "  left: 10px; padding: 0 4px; color: %2; font-weight: bold; }")
          .arg(KuvoStyle::Border().name(), KuvoStyle::TitleText().name()));
  m_scrollBox->setObjectName(QStringLiteral("ScrollBoxReports"));
  m_scrollBox->setWidgetResizable(true);
  m_scrollBox->setFrameShape(QFrame::NoFrame);
  m_content->setObjectName(QStringLiteral("PanelReportsContent"));
  m_scrollBox->setWidget(m_content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_scrollBox);

  // The monthly print card is kept out of m_groups, so Group lookups and RefreshLists see only the
  // five template cards.
  m_monthlyPrintGroup = BuildMonthlyPrintGroup();
  // The order of m_groups is the order ArrangeGroups uses for one column.
  m_groups.append(BuildGroup(ReportKind::Client, tr("Asiakastietojen tulostusmallit"),
                             "GroupBoxClientReports"));
  m_groups.append(BuildGroup(ReportKind::ClientList, tr("Asiakaslistan tulostusmallit"),
                             "GroupBoxClientListReports"));
  m_groups.append(
      BuildGroup(ReportKind::Invoice, tr("Laskujen tulostusmallit"), "GroupBoxInvoiceReports"));
  m_groups.append(BuildGroup(ReportKind::InvoiceList, tr("Laskulistan tulostusmallit"),
                             "GroupBoxInvoiceListReport"));
  m_groups.append(BuildGroup(ReportKind::Monthly, tr("Kuukausiraporttien tulostusmallit"),
                             "GroupBoxMonthlyReport"));

  // The grid belongs to m_content, not to the page, so it scrolls; every card must already exist
  // before ArrangeGroups places them.
  m_grid = new QGridLayout(m_content);
  m_grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  m_grid->setHorizontalSpacing(kSpacing + 4);
  m_grid->setVerticalSpacing(kSpacing);
  m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // m_columns starts at 0, so this first call always places the cards.
  ArrangeGroups();
}

TPrintoutsPage::~TPrintoutsPage() = default;

TKuvoGroupBox* TPrintoutsPage::BuildMonthlyPrintGroup() {
  auto* box = new TKuvoGroupBox(tr("Kuukausiraportin tulostus"), m_content);
  box->setObjectName(QStringLiteral("GroupBoxPrintMonthlyReport"));
  box->setFixedWidth(kGroupWidth);
  m_editYear = new TKuvoEdit(box);
  m_editYear->setObjectName(QStringLiteral("MaskEditMonthlyReportYear"));
  m_editYear->setFixedWidth(72);
  m_editYear->setMaxLength(4);
  m_editYear->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_buttonPrintMonthly =
      Button(tr("Tulosta..."), QStringLiteral("ButtonPrintMonthlyAccountingReport"), box);
  auto* year = new QLabel(tr("Vuosi"), box);
  year->setBuddy(m_editYear);
  auto* note = new QLabel(
      tr("Käynnit, uudet asiakkaat ja maksut kuukausittain valitun vuoden ajalta."), box);
  note->setWordWrap(true);
  note->setForegroundRole(QPalette::PlaceholderText);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(year);
  row->addWidget(m_editYear);
  row->addSpacing(8);
  row->addWidget(m_buttonPrintMonthly);
  row->addStretch();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(10);
  layout->addLayout(row);
  layout->addWidget(note);
  layout->addStretch();
  connect(m_buttonPrintMonthly, &QPushButton::clicked, this,
          Guarded([this] { ButtonPrintMonthlyAccountingReportClick(); }));
  connect(m_editYear, &QLineEdit::returnPressed, m_buttonPrintMonthly, &QPushButton::click);
  return box;
}

TPrintoutsPage::TTemplateGroup TPrintoutsPage::BuildGroup(const QString& kind,
                                                          const QString& caption,
                                                          const char* groupName) {
  TTemplateGroup group;
  group.kind = kind;
  group.groupBox = new TKuvoGroupBox(caption, m_content);
  group.groupBox->setObjectName(QString::fromLatin1(groupName));
  group.groupBox->setFixedWidth(kGroupWidth);
  QWidget* box = group.groupBox;
  group.list = new TKuvoListView(box);
  // The kind goes into each child's object name: a kind X gives ListBoxXReports,
  // ButtonDesignXReport and so on.
  group.list->setObjectName(QStringLiteral("ListBox%1Reports").arg(kind));
  group.list->setFixedHeight(kListHeight);
  // One column of names, without a title (the group box has it).
  group.list->SetColumns({TListColumn(QString())}, false);
  group.list->setHeaderHidden(true);
  group.design = Button(tr("Muokkaa..."), QStringLiteral("ButtonDesign%1Report").arg(kind), box);
  group.add = Button(tr("Lisää..."), QStringLiteral("ButtonAdd%1Report").arg(kind), box);
  group.copy = Button(tr("Kopioi..."), QStringLiteral("ButtonCopy%1Report").arg(kind), box);
  group.rename = Button(tr("Nimeä..."), QStringLiteral("ButtonRename%1Report").arg(kind), box);
  group.remove = Button(tr("Poista"), QStringLiteral("ButtonDelete%1Report").arg(kind), box);
  group.design->setToolTip(tr("Avaa valittu tulostusmalli muokattavaksi"));
  group.add->setToolTip(tr("Luo uusi, tyhjä tulostusmalli"));
  group.copy->setToolTip(tr("Luo uusi tulostusmalli valitun pohjalta"));
  // These stay disabled until a selection shows a user template; RefreshList applies the rule once
  // the list is filled. Add and copy stay enabled.
  for (TKuvoButton* button : {group.design, group.rename, group.remove}) {
    button->setEnabled(false);
  }

  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->setSpacing(6);
  for (TKuvoButton* button : {group.design, group.add, group.copy, group.rename, group.remove}) {
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(8);
  layout->addWidget(group.list);
  layout->addLayout(buttons);
  layout->addStretch();

  // Each lambda captures the kind by value, so one set of handler methods serves all five cards.
  connect(group.list, &TKuvoListView::SelectionChanged, this,
          Guarded([this, kind] { ListBoxReportsSelectionChange(kind); }));
  connect(group.list, &TKuvoListView::RowActivated, this,
          Guarded([this, kind] { ListBoxReportsDblClick(kind); }));
  connect(group.design, &QPushButton::clicked, this,
          Guarded([this, kind] { ButtonDesignReportClick(kind); }));
  connect(group.add, &QPushButton::clicked, this,
          Guarded([this, kind] { ButtonAddReportClick(kind); }));
  connect(group.copy, &QPushButton::clicked, this,
          Guarded([this, kind] { ButtonCopyReportClick(kind); }));
  connect(group.rename, &QPushButton::clicked, this,
          Guarded([this, kind] { ButtonRenameReportClick(kind); }));
  connect(group.remove, &QPushButton::clicked, this,
          Guarded([this, kind] { ButtonDeleteReportClick(kind); }));
  return group;
}

// Two columns when the page is wide enough, the monthly report's print and
// templates side by side; else one column in the page's own order.
void TPrintoutsPage::ArrangeGroups() {
  // The page's own width: the scroll box inside may not have been resized
  // yet when the page is shown.
  const int available = width() - 2 * kMargin - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Two columns need room for two cards plus the grid's horizontal spacing: 2 × 528 + 10 + 4 =
  // 1070 pixels, measured after the margins and a scroll bar's width are taken off.
  const int columns = available >= 2 * kGroupWidth + kSpacing + 4 ? 2 : 1;
  // An unchanged column count leaves the grid as it is, so most resizes cost no rearranging.
  if (columns == m_columns) {
    return;
  }
  m_columns = columns;
  // The monthly print card always comes first. In two columns the monthly templates go beside it,
  // then client and client list share row 1, and invoice and invoice list share row 2.
  QList<QWidget*> order{m_monthlyPrintGroup};
  if (columns == 2) {
    order.append(GroupOf(ReportKind::Monthly).groupBox);
    for (QLatin1String kind : {ReportKind::Client, ReportKind::ClientList, ReportKind::Invoice,
                               ReportKind::InvoiceList}) {
      order.append(GroupOf(kind).groupBox);
    }
  } else {
    for (const TTemplateGroup& group : m_groups) {
      order.append(group.groupBox);
    }
  }
  // Every card is taken out before any is added back, so no cell is ever filled twice.
  for (QWidget* widget : order) {
    m_grid->removeWidget(widget);
  }
  for (int i = 0; i < order.size(); ++i) {
    // Index i goes to row i / columns and column i % columns; with two columns, index 3 lands at
    // row 1, column 1.
    m_grid->addWidget(order[i], i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
  }
}

void TPrintoutsPage::resizeEvent(QResizeEvent* event) {
  TPagePanel::resizeEvent(event);
  ArrangeGroups();
}

// Arranging on show as well as on resize covers a first show that comes before any resize event.
void TPrintoutsPage::showEvent(QShowEvent* event) {
  TPagePanel::showEvent(event);
  ArrangeGroups();
}

TTemplateActions& TPrintoutsPage::Actions() {
  // Made on first use and reused afterwards; its dialogs hold a reference to this page, which owns
  // it.
  if (!m_actions) {
    m_actions = std::make_unique<TTemplateActions>(m_session.Reports(), m_session.Printouts(),
                                                   DesktopDialogs(*this));
  }
  return *m_actions;
}

// --- Page hooks ----------------------------------------------------------------

void TPrintoutsPage::Initialize() {
  // Only the year of today's date, as four digits.
  m_editYear->setText(KuvoClock::Today().ToQDate().toString(QStringLiteral("yyyy")));
}

void TPrintoutsPage::Enter(TPageNumber page) {
  Q_UNUSED(page);
  RefreshLists();
}

QWidget* TPrintoutsPage::FocusControl(TPageNumber page) const {
  Q_UNUSED(page);
  return Group(ReportKind::Client).list;
}

// --- Lists ---------------------------------------------------------------------

const TPrintoutsPage::TTemplateGroup& TPrintoutsPage::Group(const QString& kind) const {
  for (const TTemplateGroup& group : m_groups) {
    if (group.kind == kind) {
      return group;
    }
  }
  // Reached only for a kind that has no card; every handler depends on the kinds matching those
  // given to BuildGroup.
  throw std::logic_error("Unknown report kind");
}

TPrintoutsPage::TTemplateGroup& TPrintoutsPage::GroupOf(const QString& kind) {
  // Reuses the const lookup; the groups are non-const members of this page, so dropping const from
  // the found reference is allowed here.
  return const_cast<TTemplateGroup&>(Group(kind));
}

void TPrintoutsPage::RefreshLists() {
  // The same five kinds as m_groups, in a different order; refilling each one also reapplies its
  // button rule.
  for (QLatin1String kind : {ReportKind::Client, ReportKind::ClientList, ReportKind::Monthly,
                             ReportKind::Invoice, ReportKind::InvoiceList}) {
    RefreshList(kind);
  }
}

void TPrintoutsPage::RefreshList(const QString& kind) {
  const TTemplateGroup& group = Group(kind);
  // Selecting the first template applies the enabling rule.
  group.list->SetRows(TListRows::Positions(m_session.Reports().ListNames(kind)), false);
  ListBoxReportsSelectionChange(kind);
}

int TPrintoutsPage::SelectedPosition(const QString& kind) const {
  return Group(kind).list->SelectedRow();
}

QString TPrintoutsPage::SelectedText(const QString& kind) const {
  const TKuvoListView& list = *Group(kind).list;
  // Column 0 of the selected row holds the template's shown name.
  return list.Model().Text(list.SelectedRow(), 0);
}

void TPrintoutsPage::ListBoxReportsSelectionChange(const QString& kind) {
  const TTemplateGroup& group = Group(kind);
  // Built-ins come first in each list, so a position at or past the kind's built-in count is a
  // user template. With 3 built-ins, positions 0–2 disable the three buttons and 3 onward enable
  // them. A negative position, which the handlers treat as no selection, also disables them.
  const bool userTemplate = SelectedPosition(kind) >= BuiltInReportCount(kind);
  for (TKuvoButton* button : {group.design, group.rename, group.remove}) {
    button->setEnabled(userTemplate);
  }
}

void TPrintoutsPage::ListBoxReportsDblClick(const QString& kind) {
  // Follows the design button's state, so a double click never opens a built-in in the designer.
  if (Group(kind).design->isEnabled()) {
    ButtonDesignReportClick(kind);
  }
}

void TPrintoutsPage::ButtonDesignReportClick(const QString& kind) {
  const int position = SelectedPosition(kind);
  if (position >= 0) {
    // Unlike the other actions, its result is not checked and the list is not refilled.
    Actions().Design(kind, position);
  }
}

void TPrintoutsPage::ButtonAddReportClick(const QString& kind) {
  // The list is refilled only when Add returns true.
  if (Actions().Add(kind)) {
    RefreshList(kind);
  }
}

void TPrintoutsPage::ButtonCopyReportClick(const QString& kind) {
  const int position = SelectedPosition(kind);
  // A copy may start from a built-in or a user template, so it needs only a selection, not the
  // enabled design button.
  if (position >= 0 && Actions().Copy(kind, position, SelectedText(kind))) {
    RefreshList(kind);
  }
}

void TPrintoutsPage::ButtonRenameReportClick(const QString& kind) {
  if (Actions().Rename(kind, SelectedPosition(kind), SelectedText(kind))) {
    RefreshList(kind);
  }
}

void TPrintoutsPage::ButtonDeleteReportClick(const QString& kind) {
  if (Actions().Delete(kind, SelectedPosition(kind))) {
    RefreshList(kind);
  }
}

// --- Monthly report ------------------------------------------------------------

int MonthlyReportYear(const QString& yearText) {
  // Spaces around the text are ignored, and text that is not a whole number, empty text included,
  // gives the current year.
  bool ok = false;
  const int year = yearText.trimmed().toInt(&ok);
  return ok ? year : KuvoClock::Today().ToQDate().year();
}

void TPrintoutsPage::SetMonthlyPrinting(TFormReportSelection* chooser, TShowReport show) {
  // Only the pointer is kept; the chooser must outlive any monthly print that uses it.
  m_monthlyChooser = chooser;
  m_monthlyShow = std::move(show);
}

void TPrintoutsPage::ButtonPrintMonthlyAccountingReportClick() {
  // Taking the focus completes an edit of the year in progress.
  m_buttonPrintMonthly->setFocus(Qt::OtherFocusReason);
  TPrintouts& printouts = m_session.Printouts();
  // An empty result means no template was chosen, and nothing is printed.
  const std::optional<int> position =
      ChooseTemplate(m_session.Reports(), m_practice.LocalSettings(), ReportKind::Monthly,
                     m_monthlyChooser ? *m_monthlyChooser : ReportSelectionForm());
  if (!position) {
    return;
  }
  const int year = MonthlyReportYear(m_editYear->text());
  // The template text for the chosen position of the monthly kind, together with the year, starts
  // the printout that is then shown.
  TReport& report = printouts.StartMonthlyPrintout(
      printouts.TemplateText(m_session.Reports(), ReportKind::Monthly, *position), year);
  if (m_monthlyShow) {
    m_monthlyShow(report);
  } else if (!TReportPreview::Preview(report, window())) {
    ShowError(Msg("rsreportpreparationfailed"), report.PrepareError());
  }
}
