// The printouts page: the five template lists with the enabling of their
// buttons, adding, copying, renaming and deleting templates at their list
// positions, the designer opened from the list with the program's save
// question, and the monthly report's year.

#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "reportdesigner/ReportDesigner.h"
#include "storage/LocalSettings.h"
#include "tests/support/ListViews.h"
#include "tests/support/Widgets.h"
#include "ui/controls/KuvoControls.h"
#include "ui/printouts/FormReportSelection.h"
#include "ui/printouts/PrintoutsPage.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/settings_ui/SettingsUiSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QLatin1String kKinds[] = {ReportKind::Client, ReportKind::ClientList, ReportKind::Invoice,
                                ReportKind::InvoiceList, ReportKind::Monthly};

class PrintoutsPage : public TMainWindowFixture {
protected:
  TPrintoutsPage& Page() {
    Form().ShowPage(pnPrintouts);
    return *qobject_cast<TPrintoutsPage*>(Form().PagePanel(pnPrintouts));
  }

  TKuvoListView& List(const QString& kind) {
    return Child<TKuvoListView>(Page(), QStringLiteral("ListBox%1Reports").arg(kind));
  }

  QStringList Items(const QString& kind) { return ListColumn(List(kind), 0); }

  // One of the kind's template buttons: "Design", "Add", "Copy", "Rename"
  // or "Delete".
  TKuvoButton& Button(const char* action, const QString& kind) {
    return Child<TKuvoButton>(Page(), QStringLiteral("Button%1%2Report").arg(action, kind));
  }

  // Design, Rename and Delete of the kind's group, enabled or not.
  std::vector<bool> UserButtons(const QString& kind) {
    return {Button("Design", kind).isEnabled(), Button("Rename", kind).isEnabled(),
            Button("Delete", kind).isEnabled()};
  }

  // Answers the next name dialog with the text (OK) or cancels it; records
  // what it offered.
  void AnswerName(const QString& text, bool ok = true) {
    OnModal(Form(), QStringLiteral("FormInputQuery"), [this, text, ok](QWidget& dialog) {
      auto* edit = dialog.findChild<TKuvoEdit*>(QStringLiteral("EditInput"));
      m_offered.append(dialog.windowTitle() + QStringLiteral(" | ") + edit->text());
      edit->setText(text);
      dialog
          .findChild<QPushButton*>(ok ? QStringLiteral("OKButton") : QStringLiteral("CancelButton"))
          ->click();
    });
  }

  void Click(const char* action, const QString& kind) { Button(action, kind).click(); }

  TReports& Reports() { return Form().Session()->Reports(); }

  QStringList m_offered;
};

/// Right after the page is shown each list holds its built-ins with the
/// first selected, and Design, Rename and Delete are disabled everywhere;
/// they follow the selection: a built-in keeps them disabled, a user
/// template enables them.
TEST_F(PrintoutsPage, ButtonsFollowTheSelection) {
  Reports().AddReport(ReportKind::Invoice, QStringLiteral("Oma lasku"));
  Page();
  for (QLatin1String kind : kKinds) {
    SCOPED_TRACE(S(kind));
    EXPECT_EQ(List(kind).SelectedRow(), 0);
    EXPECT_EQ(UserButtons(kind), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Button("Add", kind).isEnabled());
    EXPECT_TRUE(Button("Copy", kind).isEnabled());
  }
  EXPECT_EQ(Items(ReportKind::Invoice),
            (QStringList{"Mallipohja - lasku", "Mallipohja - huomautuslasku", "Mallipohja - kuitti",
                         "Oma lasku"}));
  EXPECT_EQ(Items(ReportKind::Monthly), (QStringList{"Mallipohja", "Mallipohja kirjanpitoon"}));
  EXPECT_EQ(Items(ReportKind::Client), QStringList{"Mallipohja"});

  List(ReportKind::Invoice).SelectRow(1);
  EXPECT_EQ(UserButtons(ReportKind::Invoice), (std::vector<bool>{false, false, false}));
  List(ReportKind::Invoice).SelectRow(3);
  EXPECT_EQ(UserButtons(ReportKind::Invoice), (std::vector<bool>{true, true, true}));
  List(ReportKind::Invoice).SelectRow(2);
  EXPECT_EQ(UserButtons(ReportKind::Invoice), (std::vector<bool>{false, false, false}));
}

/// Add appends a user template after the built-ins; cancelling the name
/// dialog or giving no name adds nothing.
TEST_F(PrintoutsPage, AddPutsTheTemplateLast) {
  AnswerName(QStringLiteral("Asiakaskortti"));
  Click("Add", ReportKind::Client);
  AnswerName(QStringLiteral("Lyhyt"));
  Click("Add", ReportKind::Client);
  AnswerName(QStringLiteral("Peruttu"), false);
  Click("Add", ReportKind::Client);
  AnswerName(QString());
  Click("Add", ReportKind::Client);
  EXPECT_EQ(Items(ReportKind::Client), (QStringList{"Mallipohja", "Asiakaskortti", "Lyhyt"}));
  EXPECT_EQ(m_offered.first(), QStringLiteral("Uusi tulostusmalli | "));
  EXPECT_EQ(List(ReportKind::Client).SelectedRow(), 0);
  EXPECT_EQ(Reports().ReportData(ReportKind::Client, 1), QString());
  EXPECT_EQ(Reports().ReportCount(ReportKind::ClientList), 0);
}

/// Copying a built-in offers "Kopio: <name>" and stores that built-in's
/// text in a new last template; copying a user template copies its text.
TEST_F(PrintoutsPage, CopyTakesTheSelectedTemplatesText) {
  Reports().AddReport(ReportKind::Invoice, QStringLiteral("A"));
  Reports().SetReportData(ReportKind::Invoice, 0, QStringLiteral("<a/>"));
  Page();
  List(ReportKind::Invoice).SelectRow(1);
  AnswerName(QStringLiteral("Oma huomautus"));
  Click("Copy", ReportKind::Invoice);
  EXPECT_EQ(m_offered.last(),
            QStringLiteral("Tulostusmallin kopiointi | Kopio: Mallipohja - huomautuslasku"));
  EXPECT_EQ(Items(ReportKind::Invoice).mid(3), (QStringList{"A", "Oma huomautus"}));
  EXPECT_EQ(Reports().ReportData(ReportKind::Invoice, 1),
            Form().Session()->Printouts().BuiltInText(brReminder));

  List(ReportKind::Invoice).SelectRow(3);
  AnswerName(QStringLiteral("A2"));
  Click("Copy", ReportKind::Invoice);
  EXPECT_EQ(Reports().ReportData(ReportKind::Invoice, 2), QStringLiteral("<a/>"));
}

/// Rename and delete act on the selected position: with A and B, renaming
/// position 2 of the monthly list renames A, deleting it leaves B there.
TEST_F(PrintoutsPage, RenameAndDeleteByPosition) {
  Reports().AddReport(ReportKind::Monthly, QStringLiteral("A"));
  Reports().AddReport(ReportKind::Monthly, QStringLiteral("B"));
  Page();
  List(ReportKind::Monthly).SelectRow(2);
  AnswerName(QStringLiteral("A uusi"));
  Click("Rename", ReportKind::Monthly);
  EXPECT_EQ(m_offered.last(), QStringLiteral("Nimeä tulostusmalli | A"));
  EXPECT_EQ(Items(ReportKind::Monthly).mid(2), (QStringList{"A uusi", "B"}));

  List(ReportKind::Monthly).SelectRow(2);
  m_ui.AnswerNext(false);
  Click("Delete", ReportKind::Monthly);
  EXPECT_EQ(Items(ReportKind::Monthly).mid(2), (QStringList{"A uusi", "B"}));
  List(ReportKind::Monthly).SelectRow(2);
  m_ui.AnswerNext(true);
  Click("Delete", ReportKind::Monthly);
  EXPECT_EQ(S(m_ui.questions.last()), "Poista tulostusmalli: Poistetaanko tulostusmalli?");
  EXPECT_EQ(Items(ReportKind::Monthly).mid(2), QStringList{"B"});
  EXPECT_EQ(Reports().ReportName(ReportKind::Monthly, 0), QStringLiteral("B"));
}

/// A double click on a built-in does nothing; on a user template it opens
/// the designer. Closing it with changes asks "Tallennetaanko muutokset?"
/// (Kuvo, Yes / No / Cancel): Cancel keeps the designer open, No stores
/// nothing, Yes stores the designed template.
TEST_F(PrintoutsPage, DesignerSaveQuestion) {
  Reports().AddReport(ReportKind::ClientList, QStringLiteral("Lista"));
  Page();
  TKuvoListView& list = List(ReportKind::ClientList);
  emit list.RowActivated();
  EXPECT_TRUE(m_ui.messages.isEmpty());

  // Each close of the designer is answered in turn; the designer gets an
  // object, then is closed.
  const auto design = [&](QList<QMessageBox::StandardButton> answers, QString* title,
                          QString* text) {
    OnModal(Form(), QStringLiteral("ReportDesigner"),
            [this, answers, title, text](QWidget& dialog) {
              auto& designer = static_cast<TReportDesigner&>(dialog);
              designer.AddNewObject(okText);
              for (QMessageBox::StandardButton answer : answers) {
                OnModal(Form(), QStringLiteral("MessageBoxSaveChanges"),
                        [answer, title, text](QWidget& box) {
                          auto& question = static_cast<QMessageBox&>(box);
                          *title = question.windowTitle();
                          *text = question.text();
                          question.button(answer)->click();
                        });
                designer.reject();
              }
            });
    list.SelectRow(1);
    emit list.RowActivated();
  };

  QString title;
  QString text;
  design({QMessageBox::Cancel, QMessageBox::No}, &title, &text);
  EXPECT_EQ(S(title), "Kuvo");
  EXPECT_EQ(S(text), "Tallennetaanko muutokset?");
  EXPECT_EQ(Reports().ReportData(ReportKind::ClientList, 0), QString());

  design({QMessageBox::Yes}, &title, &text);
  const QString stored = Reports().ReportData(ReportKind::ClientList, 0);
  EXPECT_TRUE(stored.startsWith(QLatin1Char('<'))) << S(stored.left(40));
  // The designer's new text object went into the stored definition.
  EXPECT_TRUE(stored.contains(QStringLiteral("Teksti")));
  EXPECT_TRUE(m_ui.errors.isEmpty()) << S(m_ui.errors.join(QLatin1Char('\n')));
}

/// The year field starts with the current year; the chosen monthly template
/// prints the year typed, or the current year for a text that is no year.
TEST_F(PrintoutsPage, MonthlyReportYear) {
  TPrintoutsPage& page = Page();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "MaskEditMonthlyReportYear").text()), "2024");
  TFormReportSelection chooser(&Form());
  QList<int> years;
  QList<const TReport*> reports;
  page.SetMonthlyPrinting(&chooser, [&](TReport& report) {
    years.append(Form().Session()->Printouts().State().reportYear);
    reports.append(&report);
  });
  const auto print = [&](const QString& year, int position) {
    Child<TKuvoEdit>(page, "MaskEditMonthlyReportYear").setText(year);
    OnModal(Form(), QStringLiteral("FormReportSelection"), [position](QWidget& dialog) {
      Child<TKuvoListView>(dialog, "ListBoxReports").SelectRow(position);
      Child<QPushButton>(dialog, "Button1").click();
    });
    Child<TKuvoButton>(page, "ButtonPrintMonthlyAccountingReport").click();
  };
  print(QStringLiteral("2019"), 1);
  print(QStringLiteral("abc"), 0);
  EXPECT_EQ(years, (QList<int>{2019, 2024}));
  EXPECT_EQ(reports.value(0), &Form().Session()->Printouts().frReportMonthly);
  EXPECT_EQ(Form().LocalSettings().GetValue(SelectedReportKey(ReportKind::Monthly), -1), 0);
  EXPECT_EQ(MonthlyReportYear(QStringLiteral(" 2023 ")), 2023);
}

}  // namespace
