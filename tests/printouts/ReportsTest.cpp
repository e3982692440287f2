#include "foundation/KuvoError.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "printouts/TemplateActions.h"
#include "session/Session.h"
#include "tests/records/RecordsFixture.h"

#include <QByteArray>

#include <deque>

namespace {

// The error text of a call, or "" when it does not raise.
template <typename F>
QString ErrorOf(F&& call) {
  try {
    call();
  } catch (const EKuvoError& e) {
    return e.Message();
  }
  return QString();
}

QString Xml(const QString& title) {
  return QStringLiteral(
             "<?xml version=\"1.0\"?><configuration><report version=\"1\" title=\"%1\">"
             "<band type=\"title\" height=\"10\"><text width=\"50\" height=\"5\">%1</text>"
             "</band></report></configuration>")
      .arg(title);
}

class Reports : public TRecordsTest {
protected:
  Reports() : pages(Db()), printouts(Db(), pages), reports(Db()) {}

  // The template dialogs with scripted answers: names for the input dialog
  // (nothing = cancelled), answers to the save question, and a designer
  // that edits the title and closes with unsaved changes.
  TTemplateDialogs Dialogs() {
    TTemplateDialogs dialogs;
    dialogs.askText = [this](const QString& title, const QString& prompt,
                             const QString& initial) -> std::optional<QString> {
      asked.append(title + QStringLiteral(" | ") + prompt + QStringLiteral(" | ") + initial);
      if (names.empty()) {
        return std::nullopt;
      }
      const std::optional<QString> name = names.front();
      names.pop_front();
      return name;
    };
    dialogs.askSaveChanges = [this](const QString& title, const QString& text) {
      asked.append(title + QStringLiteral(" | ") + text);
      const TSaveChangesAnswer answer = saveAnswers.front();
      saveAnswers.pop_front();
      return answer;
    };
    dialogs.design = [this](TReport& report,
                            const std::function<TDesignerCloseVerdict()>& closing) {
      ++designs;
      designedTitle = report.Definition().title;
      TReportDefinition edited = report.Definition();
      edited.title = QStringLiteral("Muokattu");
      // The designer asks until the user does not choose to stay.
      for (;;) {
        const TDesignerCloseVerdict verdict = closing();
        if (verdict == dcvStay) {
          continue;
        }
        if (verdict == dcvKeepChanges) {
          report.SetDefinition(edited);
        }
        return;
      }
    };
    return dialogs;
  }

  TSession pages;
  TPrintouts printouts;
  TReports reports;
  std::deque<std::optional<QString>> names;
  std::deque<TSaveChangesAnswer> saveAnswers;
  QStringList asked;
  int designs = 0;
  QString designedTitle;
};

// Positions list the built-ins of the kind first, then the user templates
// in ID order; a row stored with the normalised kind belongs to the kind
// whatever letter case the caller uses, and other kinds' rows never show.
TEST_F(Reports, ListPositionsWithUserTemplates) {
  reports.AddReport(ReportKind::Invoice, "A");
  reports.AddReport(ReportKind::Monthly, "M");
  reports.AddReport("invoice", "B");
  RawExec(Path(), {"insert into Reports (Type, Name, Data) values ('LASKU', 'X', '')"});
  EXPECT_EQ(Raw("select group_concat(Type) from Reports"), "INVOICE,MONTHLY,INVOICE,LASKU");
  EXPECT_EQ(reports.ReportCount(ReportKind::Invoice), 2);
  EXPECT_EQ(reports.ListNames(ReportKind::Invoice),
            QStringList({"Mallipohja - lasku", "Mallipohja - huomautuslasku", "Mallipohja - kuitti",
                         "A", "B"}));
  EXPECT_EQ(reports.ListNames(ReportKind::Monthly),
            QStringList({"Mallipohja", "Mallipohja kirjanpitoon", "M"}));
  EXPECT_EQ(reports.ListNames(ReportKind::ClientList), QStringList({"Mallipohja"}));
  EXPECT_EQ(S(SelectedReportKey(ReportKind::Invoice)), "SelectedReportInvoice");
  reports.SetReportData(ReportKind::Invoice, 0, Xml("A"));
  reports.SetReportData(ReportKind::Invoice, 1, Xml("B"));

  struct {
    QString kind;
    int position;
    QString text;
  } cases[] = {
      {ReportKind::Invoice, 0, printouts.BuiltInText(brInvoice)},
      {ReportKind::Invoice, 1, printouts.BuiltInText(brReminder)},
      {ReportKind::Invoice, 2, printouts.BuiltInText(brReceipt)},
      {ReportKind::Invoice, 3, Xml("A")},
      {ReportKind::Invoice, 4, Xml("B")},
      {ReportKind::Monthly, 1, printouts.BuiltInText(brMonthlyAccounting)},
      {ReportKind::Monthly, 2, ""},
      {ReportKind::Client, -1, printouts.BuiltInText(brClient)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(printouts.TemplateText(reports, c.kind, c.position)), S(c.text))
        << S(c.kind) << " " << c.position;
  }
  EXPECT_EQ(S(ErrorOf([&] { printouts.TemplateText(reports, ReportKind::Invoice, 5); })),
            "Index 2 out of range for type Invoice");
}

// Every operation that names a row checks its index: out of range, negative
// or deleted meanwhile give "Index %d out of range for type %s" with the
// kind as passed, and nothing changes.
TEST_F(Reports, IndexOutOfRange) {
  reports.AddReport(ReportKind::Client, "Oma");
  const QString before = Raw("select group_concat(ID || Name || Data) from Reports");
  const std::function<void(int)> operations[] = {
      [&](int i) { reports.ReportData("client", i); },
      [&](int i) { reports.SetReportData("client", i, "x"); },
      [&](int i) { reports.ReportName("client", i); },
      [&](int i) { reports.SetReportName("client", i, "x"); },
      [&](int i) { reports.DeleteReport("client", i); },
  };
  for (const auto& operation : operations) {
    EXPECT_EQ(S(ErrorOf([&] { operation(1); })), "Index 1 out of range for type client");
    EXPECT_EQ(S(ErrorOf([&] { operation(-1); })), "Index -1 out of range for type client");
  }
  EXPECT_EQ(reports.ReportId("client", -1), -1);
  EXPECT_EQ(Raw("select group_concat(ID || Name || Data) from Reports"), before);

  // A row deleted by someone else while the list still shows it.
  RawExec(Path(), {"delete from Reports"});
  EXPECT_EQ(S(ErrorOf([&] { reports.ReportName(ReportKind::Client, 0); })),
            "Index 0 out of range for type Client");
}

// Names and texts with quotes are stored as given; a new row has empty
// Data; rows with the same name are allowed.
TEST_F(Reports, StoreWritesTextsAsGiven) {
  reports.AddReport(ReportKind::ClientList, "Lasse's");
  reports.AddReport(ReportKind::ClientList, "Lasse's");
  EXPECT_EQ(reports.ReportCount(ReportKind::ClientList), 2);
  EXPECT_EQ(S(reports.ReportData(ReportKind::ClientList, 1)), "");
  reports.SetReportData(ReportKind::ClientList, 1, "<a b='c'/>");
  reports.SetReportName(ReportKind::ClientList, 0, "O'Brien");
  EXPECT_EQ(S(reports.ReportName(ReportKind::ClientList, 0)), "O'Brien");
  EXPECT_EQ(S(reports.ReportData(ReportKind::ClientList, 1)), "<a b='c'/>");
  reports.DeleteReport(ReportKind::ClientList, 0);
  EXPECT_EQ(S(reports.ReportName(ReportKind::ClientList, 0)), "Lasse's");
}

// The three template text forms: empty clears the report; XML loads it;
// anything else is an older engine's binary form. A text that cannot be
// read raises ("Raportin lataus epäonnistui (reason)" for the binary form)
// and keeps the definition, so that nothing prints with it.
TEST_F(Reports, LoadTemplateForms) {
  TReport report;
  LoadTemplate(report, Xml("Eka"));
  EXPECT_EQ(S(report.Definition().title), "Eka");
  EXPECT_FALSE(ErrorOf([&] { LoadTemplate(report, "<configuration><report>"); }).isEmpty());
  EXPECT_EQ(S(report.Definition().title), "Eka");

  const QString error = ErrorOf([&] {
    EXPECT_THROW(
        LoadTemplate(report, QString::fromLatin1(QByteArray("TPF0\x0bTfrReport").toBase64())),
        ETemplateLoadError);
    LoadTemplate(report, QString::fromLatin1(QByteArray("TPF0\x0bTfrReport").toBase64()));
  });
  EXPECT_TRUE(error.startsWith("Raportin lataus epäonnistui (")) << S(error);
  EXPECT_EQ(S(report.Definition().title), "Eka");
  EXPECT_TRUE(ui.errors.isEmpty());

  LoadTemplate(report, QString());
  EXPECT_EQ(report.Definition(), TReportDefinition());
  EXPECT_TRUE(SaveTemplate(report).startsWith('<'));
}

// Copying a built-in stores the built-in's text under the name given, with
// "Kopio: <list item>" offered; cancelling or an empty name changes nothing.
TEST_F(Reports, AddAndCopy) {
  TTemplateActions actions(reports, printouts, Dialogs());
  names = {std::nullopt, QString(), QString("Oma muistutus")};
  EXPECT_FALSE(actions.Copy(ReportKind::Invoice, 1, "Mallipohja - huomautuslasku"));
  EXPECT_FALSE(actions.Copy(ReportKind::Invoice, 1, "Mallipohja - huomautuslasku"));
  EXPECT_EQ(reports.ReportCount(ReportKind::Invoice), 0);
  EXPECT_TRUE(actions.Copy(ReportKind::Invoice, 1, "Mallipohja - huomautuslasku"));
  EXPECT_EQ(S(asked.back()),
            "Tulostusmallin kopiointi | Uuden tulostusmallin nimi | Kopio: Mallipohja - "
            "huomautuslasku");
  EXPECT_EQ(S(reports.ReportName(ReportKind::Invoice, 0)), "Oma muistutus");
  EXPECT_EQ(S(reports.ReportData(ReportKind::Invoice, 0)), S(printouts.BuiltInText(brReminder)));

  // Add gives an empty template; copying a user template copies its text.
  names = {QString("Tyhjä"), QString("Kopio")};
  EXPECT_TRUE(actions.Add(ReportKind::Invoice));
  EXPECT_EQ(S(asked.back()), "Uusi tulostusmalli | Uuden tulostusmallin nimi | ");
  EXPECT_EQ(S(reports.ReportData(ReportKind::Invoice, 1)), "");
  EXPECT_TRUE(actions.Copy(ReportKind::Invoice, 3, "Oma muistutus"));
  EXPECT_EQ(S(reports.ReportData(ReportKind::Invoice, 2)), S(printouts.BuiltInText(brReminder)));
  EXPECT_EQ(reports.ListNames(ReportKind::Invoice).mid(3),
            QStringList({"Oma muistutus", "Tyhjä", "Kopio"}));
}

// Rename and delete work on user templates only; delete asks first and a No
// keeps the row.
TEST_F(Reports, RenameAndDelete) {
  TTemplateActions actions(reports, printouts, Dialogs());
  reports.AddReport(ReportKind::Monthly, "Vanha");
  names = {QString("Uusi"), QString("Ei käytetä")};
  EXPECT_FALSE(actions.Rename(ReportKind::Monthly, 1, "Mallipohja kirjanpitoon"));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(actions.Rename(ReportKind::Monthly, 2, "Vanha"));
  EXPECT_EQ(S(asked.back()), "Nimeä tulostusmalli | Tulostusmallin uusi nimi | Vanha");
  EXPECT_EQ(S(reports.ReportName(ReportKind::Monthly, 0)), "Uusi");

  EXPECT_FALSE(actions.Delete(ReportKind::Monthly, 2));
  EXPECT_EQ(S(ui.questions.back()), "Poista tulostusmalli: Poistetaanko tulostusmalli?");
  EXPECT_EQ(reports.ReportCount(ReportKind::Monthly), 1);
  ui.AnswerNext(true);
  EXPECT_TRUE(actions.Delete(ReportKind::Monthly, 2));
  EXPECT_EQ(reports.ReportCount(ReportKind::Monthly), 0);
  EXPECT_FALSE(actions.Delete(ReportKind::Monthly, 0));
  EXPECT_EQ(ui.questions.size(), 2);
}

// Designing: a built-in is refused with the information box; a user
// template opens in the designer with the printouts' datasets to bind, and
// the save question decides whether the edited definition is stored (Yes),
// thrown away (No) or the designer stays open (Cancel). Closing without
// changes writes the definition back. A text of an older engine's binary
// form opens, as an empty template, only when the user agrees to replace
// it.
TEST_F(Reports, Design) {
  TTemplateActions actions(reports, printouts, Dialogs());
  EXPECT_FALSE(actions.Design(ReportKind::Client, 0));
  EXPECT_EQ(ui.messages, QStringList({"Mallipohjaa ei voi muokata. Luo kopio ensin."}));
  EXPECT_EQ(designs, 0);

  reports.AddReport(ReportKind::Client, "Oma");
  reports.SetReportData(ReportKind::Client, 0, Xml("Alku"));
  saveAnswers = {scaNo};
  EXPECT_FALSE(actions.Design(ReportKind::Client, 1));
  EXPECT_EQ(S(designedTitle), "Alku");
  EXPECT_EQ(S(asked.back()), "Kuvo | Tallennetaanko muutokset?");
  EXPECT_EQ(S(reports.ReportData(ReportKind::Client, 0)), S(Xml("Alku")));

  saveAnswers = {scaCancel, scaYes};
  EXPECT_TRUE(actions.Design(ReportKind::Client, 1));
  TReport stored;
  LoadTemplate(stored, reports.ReportData(ReportKind::Client, 0));
  EXPECT_EQ(S(stored.Definition().title), "Muokattu");

  // A designer closed without changes: no question, the text is written
  // back.
  TTemplateDialogs quiet = Dialogs();
  std::vector<size_t> bandsDesigned;
  quiet.design = [&bandsDesigned](TReport& report, const std::function<TDesignerCloseVerdict()>&) {
    bandsDesigned.push_back(report.Definition().bands.size());
    EXPECT_TRUE(report.DatasetNames().contains("frUserDatasetVisitImages"));
    EXPECT_EQ(report.DatasetNames().size(), 11);
  };
  TTemplateActions quietActions(reports, printouts, quiet);
  EXPECT_TRUE(quietActions.Design(ReportKind::Client, 1));
  EXPECT_EQ(bandsDesigned, std::vector<size_t>{1});
  LoadTemplate(stored, reports.ReportData(ReportKind::Client, 0));
  EXPECT_EQ(S(stored.Definition().title), "Muokattu");

  // An older engine's binary text cannot be read: it is replaced by an
  // empty definition only after a Yes to the question; a No keeps it and
  // opens nothing.
  const QString oldForm = QString::fromLatin1(QByteArray("TPF0").toBase64());
  reports.SetReportData(ReportKind::Client, 0, oldForm);
  EXPECT_FALSE(quietActions.Design(ReportKind::Client, 1));
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions[0].startsWith("Kuvo: Raportin lataus epäonnistui ("))
      << S(ui.questions[0]);
  EXPECT_TRUE(ui.questions[0].endsWith(
      "Aloitetaanko tyhjästä tulostusmallista? Tallennettaessa se korvaa nykyisen "
      "tulostusmallin."))
      << S(ui.questions[0]);
  EXPECT_EQ(bandsDesigned.size(), 1u);
  EXPECT_EQ(S(reports.ReportData(ReportKind::Client, 0)), S(oldForm));
  ui.AnswerNext(true);
  EXPECT_TRUE(quietActions.Design(ReportKind::Client, 1));
  EXPECT_EQ(bandsDesigned, (std::vector<size_t>{1, 0}));
  EXPECT_TRUE(reports.ReportData(ReportKind::Client, 0).startsWith('<'));
  EXPECT_TRUE(ui.errors.isEmpty());
}

}  // namespace
