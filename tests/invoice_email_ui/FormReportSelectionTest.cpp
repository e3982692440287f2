// The template chooser: the kind's templates, built-ins first, and the
// position remembered in the local settings, OK and Cancel alike.

#include "printouts/Reports.h"
#include "storage/LocalSettings.h"
#include "ui/printouts/FormReportSelection.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/ListViews.h"
#include "tests/support/Widgets.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

TKuvoListView& List(const TFormReportSelection& form) {
  return Child<TKuvoListView>(form, "ListBoxReports");
}

QStringList Items(const TFormReportSelection& form) {
  return ListColumn(List(form), 0);
}

QPushButton& Button(const TFormReportSelection& form, const char* name) {
  return Child<QPushButton>(form, name);
}

class ReportSelection : public TRecordsTest {
protected:
  // Shows the chooser for the kind; the step sees it open with its list
  // and closes it.
  std::optional<int> Choose(const QString& kind,
                            const std::function<void(TFormReportSelection&)>& step) {
    OnModal(m_form, QStringLiteral("FormReportSelection"), [this, step](QWidget& dialog) {
      ASSERT_EQ(&dialog, &m_form);
      step(m_form);
    });
    return ChooseTemplate(m_reports, m_local, kind, m_form);
  }

  int Remembered(const QString& kind) const {
    return m_local.GetValue(SelectedReportKey(kind), -100);
  }

  TReports m_reports{Db()};
  TKuvoLocalSettings m_local{m_folder.Path("settings.xml")};
  TFormReportSelection m_form;
};

/// The invoice chooser lists the three built-ins and then the user's
/// invoice templates in the order they were made, with the list focused;
/// OK gives the selected position (3 + k for user template k), Cancel none,
/// and both remember the position for the next time.
TEST_F(ReportSelection, ChoosesAndRemembers) {
  m_reports.AddReport(ReportKind::Invoice, "A");
  m_reports.AddReport(ReportKind::Client, "Asiakasote");
  m_reports.AddReport(ReportKind::Invoice, "B");

  std::optional<int> chosen = Choose(ReportKind::Invoice, [](TFormReportSelection& form) {
    EXPECT_EQ(S(form.windowTitle()), "Tulostusmallin valinta");
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_EQ(Items(form), (QStringList{"Mallipohja - lasku", "Mallipohja - huomautuslasku",
                                        "Mallipohja - kuitti", "A", "B"}));
    EXPECT_EQ(List(form).SelectedRow(), 0);
    EXPECT_EQ(form.focusWidget(), &List(form));
    EXPECT_EQ(S(Button(form, "Button1").text()), "OK");
    EXPECT_EQ(S(Button(form, "Button2").text()), "Peruuta");
    List(form).SelectRow(4);
    Button(form, "Button1").click();
  });
  EXPECT_EQ(chosen, 4);
  EXPECT_EQ(Remembered(ReportKind::Invoice), 4);

  chosen = Choose(ReportKind::Invoice, [](TFormReportSelection& form) {
    EXPECT_EQ(List(form).SelectedRow(), 4);
    List(form).SelectRow(3);
    Button(form, "Button2").click();
  });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(Remembered(ReportKind::Invoice), 3);

  // A double-click on an item is OK; Enter presses OK.
  chosen = Choose(ReportKind::Invoice, [](TFormReportSelection& form) {
    EXPECT_EQ(List(form).SelectedRow(), 3);
    List(form).SelectRow(1);
    emit List(form).RowActivated();
  });
  EXPECT_EQ(chosen, 1);
  chosen = Choose(ReportKind::Client, [](TFormReportSelection& form) {
    EXPECT_EQ(Items(form), (QStringList{"Mallipohja", "Asiakasote"}));
    List(form).SelectRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&List(form), &enter);
  });
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(Remembered(ReportKind::Client), 1);
  EXPECT_EQ(Remembered(ReportKind::Invoice), 1);
}

/// A remembered position whose template has been deleted since falls back
/// to the first template; so does a damaged one.
TEST_F(ReportSelection, GoneTemplateFallsBackToTheFirst) {
  m_reports.AddReport(ReportKind::Monthly, "Oma");
  for (const int remembered : {3, 2, -1}) {
    SCOPED_TRACE(remembered);
    m_local.SetValue(SelectedReportKey(ReportKind::Monthly), remembered);
    const std::optional<int> chosen = Choose(ReportKind::Monthly, [](TFormReportSelection& form) {
      EXPECT_EQ(Items(form), (QStringList{"Mallipohja", "Mallipohja kirjanpitoon", "Oma"}));
      Button(form, "Button1").click();
    });
    EXPECT_EQ(chosen, remembered == 2 ? 2 : 0);
  }
}

}  // namespace
