#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "records/Visits.h"
#include "tests/records/RecordsFixture.h"

namespace {

class VisitRecord : public TRecordsTest {
protected:
  VisitRecord() {
    auto client = TClient::CreateNew(Db());
    client->SetLastName("Virtanen");
    client->SetFirstNames("Aino");
    client->Save();
    m_clientId = client->ID();
  }
  QString Row(int visitId, const QString& columns) {
    return Raw("select " + columns + " from Visit where ID=" + QString::number(visitId));
  }
  int m_clientId = 0;
};

/// A visit for client 0 raises and inserts nothing.
TEST_F(VisitRecord, UnspecifiedClient) {
  for (int clientId : {0, -1}) {
    try {
      TVisit::CreateNew(Db(), clientId);
      FAIL();
    } catch (const EKuvoError& e) {
      EXPECT_EQ(S(e.Message()), "Cannot create a new visit for unspecified client");
    }
  }
  EXPECT_EQ(Raw("select count(*) from Visit"), "0");
}

/// A new visit is dated today at midnight and its first entry records the
/// date; loading an ID that does not exist names it.
TEST_F(VisitRecord, CreateNewAndLoad) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    EXPECT_EQ(visit->Date(), TDateTime::FromDate(2026, 3, 10));
    EXPECT_FALSE(visit->Modified());
    EXPECT_EQ(Row(id, "Date || '|' || CreateDate || '|' || Deleted || '|' || ClientID"),
              "2026-03-10 00:00:00|2026-03-10 09:30:00|0|" + QString::number(m_clientId));
  }
  auto visit = TVisit::Load(Db(), id);
  EXPECT_EQ(visit->ClientID(), m_clientId);
  ASSERT_EQ(visit->ChangeList().size(), 1u);
  EXPECT_EQ(visit->ChangeList()[0].Elements(),
            (std::vector<TChangeElement>{{"date", "-", "2026-03-10 00:00:00"}}));
  try {
    TVisit::Load(Db(), 999);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing visit with ID 999");
  }
}

/// Every field is saved and read back; the reason is normalised; an
/// untouched picture stays as it was; a reason-only edit logs one element;
/// opening and closing without edits logs nothing, whatever the paid date.
TEST_F(VisitRecord, SaveLoadAndLog) {
  const QString picture = QString("iVBORw0KGgo").repeated(200);
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Niska-hartia, O'Neil");
    visit->SetBodyImage(picture);
    visit->SetBodyImageFormat("png");
    visit->SetPayment(4550);
    visit->SetPaid(1000);
    visit->SetPaymentVAT(2400);
    visit->SetPaidDate(TDateTime::FromDate(2026, 3, 10));
    visit->SetDisplayFields1({vfDate, vfVisitReason, vfPayment});
    visit->SetDescription("Hoito");
    visit->SetFormType(3);
    visit->SetSummary("Yhteenveto\nrivit");
  }
  EXPECT_EQ(Row(id,
                "NormalizedReason || '|' || Paid || '|' || Payment || '|' || PaymentVAT || "
                "'|' || PaidDate || '|' || DisplayFields1 || '|' || FormType"),
            "NISKAHARTIAONEIL|1000|4550|2400|2026-03-10 00:00:00|vfDate,vfVisitReason,vfPayment|3");
  EXPECT_EQ(Row(id, TestsOnServer() ? "pg_typeof(Payment)" : "typeof(Payment)"), "integer");
  {
    auto visit = TVisit::Load(Db(), id);
    EXPECT_EQ(visit->BodyImage(), picture);
    EXPECT_EQ(visit->DisplayFields1(), (TVisitFieldSet{vfDate, vfVisitReason, vfPayment}));
    EXPECT_EQ(S(visit->Summary()), "Yhteenveto\nrivit");
    visit->SetReason("Selkä");
  }
  EXPECT_EQ(Row(id, "BodyImage"), picture);
  { TVisit::Load(Db(), id); }
  auto visit = TVisit::Load(Db(), id);
  ASSERT_EQ(visit->ChangeList().size(), 2u);
  EXPECT_EQ(visit->ChangeList()[0].Elements(),
            (std::vector<TChangeElement>{{"reason", "Niska-hartia, O'Neil", "Selkä"}}));
}

/// LoadMany reads the visits in the order asked, each as Load reads it;
/// read without pictures, the pictures are empty and the visit refuses to
/// save, so that the drawings stay; an ID without a row raises as Load does.
TEST_F(VisitRecord, LoadMany) {
  const QString picture = QString("iVBORw0KGgo").repeated(20);
  std::vector<int> ids;
  for (const char* reason : {"Niska", "Selkä", "Polvi"}) {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    visit->SetReason(reason);
    visit->SetBodyImage(picture);
    visit->SetBodyImageFormat("png");
    visit->SetImage3(picture);
    visit->SetPayment(4550);
    visit->Save();
    ids.insert(ids.begin(), visit->ID());
  }
  const QStringList pictures{"BodyImage", "BodyImage2", "Image3"};
  for (const auto fields : {TVisit::rfWhole, TVisit::rfWithoutPictures}) {
    const auto visits = TVisit::LoadMany(Db(), ids, fields);
    ASSERT_EQ(visits.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      const auto one = TVisit::Load(Db(), ids[i]);
      const TVisit& many = *visits[i];
      EXPECT_EQ(many.ID(), ids[i]);
      EXPECT_EQ(many.ClientID(), one->ClientID());
      EXPECT_EQ(many.CreateDate(), one->CreateDate());
      for (const auto& field : TVisit::LoggedFields()) {
        const bool left = fields == TVisit::rfWithoutPictures && pictures.contains(field.column);
        EXPECT_EQ(LoggedFieldText(many.Data(), field),
                  left ? QString() : LoggedFieldText(one->Data(), field))
            << field.column;
      }
    }
  }
  auto visit = std::move(TVisit::LoadMany(Db(), {ids[0]}, TVisit::rfWithoutPictures).front());
  visit->SetReason("Lonkka");
  try {
    visit->Save();
    FAIL() << "saved";
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Cannot save a visit read without its pictures");
  }
  visit->Forget();
  EXPECT_EQ(Row(ids[0], "Reason || '|' || BodyImage"), "Polvi|" + picture);
  try {
    TVisit::LoadMany(Db(), {ids[0], 999});
    FAIL() << "no error";
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing visit with ID 999");
  }
}

/// Undo after changing the paid date restores the earlier one; undo after
/// a delete leaves the visit not deleted with its earlier values.
TEST_F(VisitRecord, Undo) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetPaidDate(TDateTime::FromDate(2026, 3, 1));
  }
  auto visit = TVisit::Load(Db(), id);
  visit->SetPaidDate(TDateTime::FromDate(2026, 3, 5));
  visit->UndoChanges();
  EXPECT_EQ(visit->PaidDate(), TDateTime::FromDate(2026, 3, 1));
  visit->SetTreatment("hieronta");
  visit->Delete();
  EXPECT_EQ(Row(id, "Deleted"), "1");
  visit->SetTreatment("venyttely");
  visit->UndoChanges();
  EXPECT_FALSE(visit->Deleted());
  EXPECT_EQ(S(visit->Treatment()), "hieronta");
  visit->Save();
  EXPECT_EQ(Row(id, "Deleted || '|' || Treatment || '|' || PaidDate"),
            "0|hieronta|2026-03-01 00:00:00");
}

/// Field texts for printouts.
TEST_F(VisitRecord, FieldText) {
  auto visit = TVisit::CreateNew(Db(), m_clientId);
  EXPECT_EQ(S(visit->FieldText(vfDate)), "10.3.2026");
  visit->SetDate(TDateTime::FromDateTime(2026, 3, 10, 14, 5, 0));
  EXPECT_EQ(S(visit->FieldText(vfDate)), "10.3.2026 14.05.00");
  EXPECT_EQ(S(visit->FieldText(vfAgeWeightHeight)), "");
  visit->SetWeight("72");
  EXPECT_EQ(S(visit->FieldText(vfAgeWeightHeight)), "-, 72, -");
  visit->SetAge("41");
  visit->SetHeight("180");
  EXPECT_EQ(S(visit->FieldText(vfAgeWeightHeight)), "41, 72, 180");
  visit->SetPayment(5000);
  visit->SetBodyImage("abc");
  EXPECT_EQ(S(visit->FieldText(vfPayment)), "");
  EXPECT_EQ(S(visit->FieldText(vfImage)), "");
  visit->SetSignificantFindings("löydös");
  visit->SetAdditionalInfo("lisä");
  EXPECT_EQ(S(visit->FieldText(vfFindings)), "löydös");
  EXPECT_EQ(S(visit->FieldText(vfInfo)), "lisä");
}

/// Copying with only age, weight and height copies those and the field
/// sets; the copy is a new row of the same client dated today; the
/// description only when asked; pictures and payment never.
TEST_F(VisitRecord, CopySelectedFields) {
  auto visit = TVisit::CreateNew(Db(), m_clientId);
  visit->SetDate(TDateTime::FromDate(2025, 12, 1));
  visit->SetAge("41");
  visit->SetWeight("72");
  visit->SetHeight("180");
  visit->SetReason("Selkä");
  visit->SetPayment(5000);
  visit->SetBodyImage("abc");
  visit->SetDescription("Hoito");
  visit->SetDisplayFields2({vfInfo});
  visit->Save();
  SetNow(TDateTime::FromDateTime(2026, 3, 12, 8, 0, 0));
  auto copy = visit->CopySelectedFields({vfAgeWeightHeight, vfImage, vfPayment}, false);
  EXPECT_NE(copy->ID(), visit->ID());
  EXPECT_EQ(copy->ClientID(), m_clientId);
  EXPECT_EQ(copy->Date(), TDateTime::FromDate(2026, 3, 12));
  EXPECT_EQ(S(copy->Age() + copy->Weight() + copy->Height()), "4172180");
  EXPECT_EQ(S(copy->Reason()), "");
  EXPECT_EQ(copy->Payment(), 0);
  EXPECT_EQ(S(copy->BodyImage()), "");
  EXPECT_EQ(S(copy->Description()), "");
  EXPECT_EQ(copy->DisplayFields2(), TVisitFieldSet{vfInfo});
  auto second = visit->CopySelectedFields({vfDate, vfVisitReason}, true);
  EXPECT_EQ(second->Date(), TDateTime::FromDate(2025, 12, 1));
  EXPECT_EQ(S(second->Reason()), "Selkä");
  EXPECT_EQ(S(second->Description()), "Hoito");
}

/// Rolling back to the oldest entry gives the visit as it was created,
/// every later change undone; entries written within one second replay in
/// the order they were written.
TEST_F(VisitRecord, RollbackToOldestEntry) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Selkä");
    visit->SetPayment(5000);
  }
  for (const char* reason : {"Niska", "Olkapää"}) {
    auto visit = TVisit::Load(Db(), id);
    visit->SetReason(reason);
    visit->SetTreatment(QString("hoito ") + reason);
    visit->SetPaid(2000);
  }
  {
    auto visit = TVisit::Load(Db(), id);
    ASSERT_EQ(visit->ChangeList().size(), 3u);
    EXPECT_TRUE(visit->RestoreState(1));  // after the "Niska" entry
    EXPECT_EQ(S(visit->Reason()), "Niska");
    EXPECT_EQ(S(visit->Treatment()), "hoito Niska");
  }
  auto visit = TVisit::Load(Db(), id);
  ASSERT_EQ(visit->ChangeList().size(), 4u);
  EXPECT_TRUE(visit->RestoreState(3));
  EXPECT_EQ(Row(id,
                "Date || '|' || Reason || '|' || Payment || '|' || Paid || '|' || "
                "coalesce(Treatment, 'null') || '|' || PaidDate"),
            "2026-03-10 00:00:00|Selkä|5000|0||1899-12-30 00:00:00");
  EXPECT_FALSE(visit->Modified());
}

/// A rollback keeps what no entry names: the paid marks a paid invoice
/// writes stay, while the logged fields go back. A field first logged after
/// the chosen entry takes the value that entry found.
TEST_F(VisitRecord, RollbackKeepsWhatTheLogNeverSaw) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Selkä");
    visit->SetPayment(5000);
  }
  RawExec(Path(), {"update Visit set Paid = 5000, PaidDate = '2026-03-20 00:00:00', "
                   "Treatment = 'kirjattu muualla' where ID = " +
                   QString::number(id)});
  {
    auto visit = TVisit::Load(Db(), id);
    visit->SetReason("Niska");
    visit->SetTreatment("Hieronta");
  }
  auto visit = TVisit::Load(Db(), id);
  ASSERT_EQ(visit->ChangeList().size(), 2u);
  EXPECT_TRUE(visit->RestoreState(1));
  EXPECT_EQ(
      Row(id, "Reason || '|' || Payment || '|' || Paid || '|' || PaidDate || '|' || Treatment"),
      "Selkä|5000|5000|2026-03-20 00:00:00|kirjattu muualla");
}

/// Rolling back to an entry that marked the visit deleted leaves it not
/// deleted after the save.
TEST_F(VisitRecord, RollbackToDeletedEntry) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Selkä");
    visit->Delete();
  }
  auto visit = TVisit::Load(Db(), id);
  EXPECT_TRUE(visit->Deleted());
  ASSERT_EQ(visit->ChangeList()[0].Elements()[0], (TChangeElement{"deleted", "0", "1"}));
  EXPECT_TRUE(visit->RestoreState(0));
  EXPECT_FALSE(visit->Deleted());
  EXPECT_EQ(Row(id, "Deleted || '|' || Reason"), "0|Selkä");
}

/// Bad rollbacks change nothing: no row chosen only tells the user; an
/// entry that is not XML or an amount that is not a number raises with the
/// record and the row as they were.
TEST_F(VisitRecord, BadRollback) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Selkä");
  }
  auto visit = TVisit::Load(Db(), id);
  EXPECT_FALSE(visit->RestoreState(-1));
  EXPECT_EQ(ui.messages, QStringList{"Valitse rivi ensin"});

  const QString before = Row(id, "Reason || '|' || ChangeDate");
  const QString visitId = QString::number(id);
  RawExec(Path(), {"insert into VisitChangeLog (VisitID, Data) values (" + visitId +
                   ", '<visit id=\"" + visitId + "\"><paid old=\"0\" new=\"12,50\"/></visit>')"});
  auto second = TVisit::Load(Db(), id);
  second->SetReason("Niska");
  try {
    second->RestoreState(0);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "'12,50' is not a valid integer value");
  }
  EXPECT_EQ(S(second->Reason()), "Niska");
  EXPECT_EQ(Row(id, "Reason || '|' || ChangeDate"), before);

  RawExec(Path(), {"insert into VisitChangeLog (VisitID, Data) values (" + visitId +
                   ", 'not xml at all')"});
  auto third = TVisit::Load(Db(), id);
  ui.messages.clear();
  EXPECT_FALSE(third->RestoreState(0));  // cannot return to what cannot be read
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].startsWith("Tätä muutosmerkintää ei voi lukea ("))
      << S(ui.messages[0]);
  EXPECT_THROW(third->RestoreState(1), EKuvoError);  // replays the bad amount
  EXPECT_EQ(Row(id, "Reason || '|' || ChangeDate"), before);
}

/// An entry that cannot be read (Data NULL, cut short) is passed over: the
/// history shows the others and marks it, and a rollback past it replays the
/// others.
TEST_F(VisitRecord, RollbackPassesOverUnreadableEntries) {
  int id = 0;
  {
    auto visit = TVisit::CreateNew(Db(), m_clientId);
    id = visit->ID();
    visit->SetReason("Selkä");
  }
  const QString visitId = QString::number(id);
  RawExec(Path(), {"insert into VisitChangeLog (VisitID, Data) values (" + visitId + ", NULL)",
                   "insert into VisitChangeLog (VisitID, Data) values (" + visitId +
                       ", '<visit id=\"" + visitId + "\"><reason old=\"Selkä\"')"});
  {
    auto visit = TVisit::Load(Db(), id);
    visit->SetReason("Niska");
  }
  auto visit = TVisit::Load(Db(), id);
  const std::vector<TVisitChange>& changes = visit->ChangeList();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(S(changes[0].ChangeText()), " reason: Selkä, --> Niska \r\n");
  for (int row : {1, 2}) {
    EXPECT_TRUE(changes[static_cast<size_t>(row)].ChangeText().startsWith(
        " Tätä muutosmerkintää ei voi lukea (Premature end of document"))
        << S(changes[static_cast<size_t>(row)].ChangeText());
  }
  EXPECT_TRUE(visit->RestoreState(3));
  EXPECT_EQ(Row(id, "Reason"), "Selkä");
}

/// Applying a type copies its fee, VAT, field sets and description.
TEST_F(VisitRecord, ApplyVisitType) {
  TVisitType type(Db());
  type.SetFee(4550);
  type.SetVAT(2400);
  type.SetFields1({vfDate, vfSummary});
  type.SetFields3({vfPayment});
  type.SetDescription("Fysioterapia");
  auto visit = TVisit::CreateNew(Db(), m_clientId);
  ApplyVisitType(*visit, type);
  EXPECT_TRUE(visit->Modified());
  EXPECT_EQ(visit->Payment(), 4550);
  EXPECT_EQ(visit->PaymentVAT(), 2400);
  EXPECT_EQ(S(visit->DisplayFields1Text()), "vfDate,vfSummary");
  EXPECT_EQ(S(visit->DisplayFields2Text()), "");
  EXPECT_EQ(visit->DisplayFields3(), TVisitFieldSet{vfPayment});
  EXPECT_EQ(S(visit->Description()), "Fysioterapia");
}

// The visit list ------------------------------------------------------------

class VisitList : public VisitRecord {
protected:
  int AddClient(const QString& lastName, int guardian) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(lastName);
    client->SetGuardianID(guardian);
    client->Save();
    return client->ID();
  }
  int AddInvoice(int visitId, int status, int deleted) {
    RawExec(Path(), {QString("insert into Invoice (Deleted, ClientID, Status) values (%1, %2, %3)")
                         .arg(deleted)
                         .arg(m_clientId)
                         .arg(status)});
    const QString invoice = Raw("select max(ID) from Invoice");
    RawExec(Path(), {"insert into InvoiceItem (InvoiceID, VisitID) values (" + invoice + ", " +
                     QString::number(visitId) + ")"});
    return invoice.toInt();
  }
  QList<int> Ids(TVisits& visits) {
    QList<int> ids;
    for (int row = 0; row < visits.Count(); ++row) {
      ids << visits.ID(row);
    }
    return ids;
  }
};

/// Paid in full is never uninvoiced; unpaid without an invoice is; an
/// invoice holds it until the invoice is annulled or deleted.
TEST_F(VisitList, UninvoicedRule) {
  AddVisit(m_clientId, "2026-01-01 00:00:00", 5000, 5000);  // paid in full
  const int open = AddVisit(m_clientId, "2026-01-02 00:00:00", 5000, 0);
  AddVisit(m_clientId, "2026-01-03 00:00:00", 0, 0);  // no fee
  TVisits visits(Db());
  auto uninvoiced = [&]() {
    visits.Query(vstDate, true, m_clientId, false, true, false);
    return Ids(visits);
  };
  EXPECT_EQ(uninvoiced(), QList<int>{open});
  const int invoice = AddInvoice(open, 1, 0);
  EXPECT_EQ(uninvoiced(), QList<int>{});
  RawExec(Path(), {"update Invoice set Status = 6 where ID = " + QString::number(invoice)});
  EXPECT_EQ(uninvoiced(), QList<int>{open});
  RawExec(Path(),
          {"update Invoice set Status = 5, Deleted = 1 where ID = " + QString::number(invoice)});
  EXPECT_EQ(uninvoiced(), QList<int>{open});
  AddInvoice(open, 0, 0);
  EXPECT_EQ(uninvoiced(), QList<int>{});
}

/// With dependents, the guardian's list holds the visits of every client in
/// the guardian's care, ordered by date; deleted visits only when asked.
TEST_F(VisitList, DependentsAndDeleted) {
  const int child = AddClient("Lapsi", m_clientId);
  const int other = AddClient("Muu", 0);
  const int a = AddVisit(m_clientId, "2026-01-03 00:00:00", 0, 0);
  const int b = AddVisit(child, "2026-01-01 00:00:00", 0, 0);
  const int c = AddVisit(child, "2026-01-05 00:00:00", 0, 0);
  AddVisit(other, "2026-01-02 00:00:00", 0, 0);
  TVisit::Load(Db(), c)->Delete();
  TVisits visits(Db());
  EXPECT_TRUE(visits.Query(vstDate, true, m_clientId, false, false, true));
  EXPECT_EQ(Ids(visits), (QList<int>{b, a}));
  EXPECT_EQ(S(visits.LastName(0)), "Lapsi");
  EXPECT_EQ(visits.ClientID(0), child);
  visits.Query(vstDate, false, m_clientId, true, false, true);
  EXPECT_EQ(Ids(visits), (QList<int>{c, a, b}));
  EXPECT_TRUE(visits.Deleted(0));
  visits.Query(vstDate, true, m_clientId, false, false, false);
  EXPECT_EQ(Ids(visits), QList<int>{a});
  EXPECT_FALSE(visits.Query(vstDate, true, 12345, true, false, true));
  EXPECT_EQ(visits.Count(), 0);
}

/// Sort keys and per-row values.
TEST_F(VisitList, SortAndRows) {
  const int a = AddVisit(m_clientId, "2026-01-03 00:00:00", 3000, 1000, "B");
  const int b = AddVisit(m_clientId, "2026-01-01 00:00:00", 1000, 3000, "C");
  const int c = AddVisit(m_clientId, "2026-01-03 00:00:00", 2000, 2000, "A");
  TVisits visits(Db());
  struct Case {
    TVisitSortType sort;
    bool ascending;
    QList<int> expected;
  } cases[] = {
      {vstDate, true, {b, c, a}},       {vstDate, false, {a, c, b}}, {vstUserName, true, {b, c, a}},
      {vstReason, true, {c, a, b}},     {vstPaid, false, {b, c, a}}, {vstPayment, true, {b, c, a}},
      {vstClientName, true, {c, a, b}},
  };
  for (const Case& k : cases) {
    visits.Query(k.sort, k.ascending, m_clientId, false, false, false);
    EXPECT_EQ(Ids(visits), k.expected) << k.sort << k.ascending;
  }
  visits.Query(vstDate, true, m_clientId, false, false, false);
  EXPECT_EQ(visits.Paid(0), 3000);
  EXPECT_EQ(visits.Payment(0), 1000);
  EXPECT_EQ(S(visits.Reason(0)), "C");
  EXPECT_EQ(visits.Date(0), TDateTime::FromDate(2026, 1, 1));
  EXPECT_EQ(S(visits.FirstNames(0)), "Aino");
  EXPECT_EQ(visits.VisitAtRow(2)->ID(), a);
  EXPECT_THROW(visits.ID(3), EKuvoError);
}

}  // namespace
