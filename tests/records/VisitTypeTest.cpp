#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitFields.h"
#include "records/VisitType.h"
#include "tests/records/RecordsFixture.h"

namespace {

class VisitTypes : public TRecordsTest {
protected:
  QStringList Names(bool enabledOnly = false) {
    TVisitTypes types(Db());
    types.Query(enabledOnly);
    QStringList names;
    for (int row = 0; row < types.Count(); ++row) {
      names << types.Name(row);
    }
    return names;
  }
  int IdOf(const QString& name) {
    return Raw("select ID from VisitType where Name = '" + name + "'").toInt();
  }
  int AddType(const QString& name, const QString& description, int fee, int vat,
              const TVisitFieldSet& fields1 = {}, int nextId = 0) {
    TVisitType type(Db());
    type.SetName(name);
    type.SetDescription(description);
    type.SetFee(fee);
    type.SetVAT(vat);
    type.SetFields1(fields1);
    type.SetNextID(nextId);
    type.Save();
    return type.ID();
  }
  int NewClient() { return TClient::CreateNew(Db())->ID(); }
};

const QStringList kDefaultOrder{"Aikuinen, ensimmäinen käynti",
                                "Aikuinen, jatkokäynti",
                                "Lapsi, ensimmäinen käynti",
                                "Lapsi, jatkokäynti",
                                "Eläin, ensimmäinen käynti",
                                "Eläin, jatkokäynti",
                                "Kaikki tiedot"};

/// The catalogue: identifiers, captions in the current language, field-set
/// texts read case-insensitively.
TEST(VisitFieldCatalogue, IdentifiersAndSets) {
  EXPECT_EQ(S(VisitFieldIdentifier(vfAgeWeightHeight)), "vfAgeWeightHeight");
  EXPECT_EQ(S(VisitFieldCaption(vfFindings)), "Merkittävät löydökset");
  EXPECT_EQ(S(VisitFieldCaption(static_cast<TVisitFieldType>(42))), "Päivämäärä");
  EXPECT_EQ(S(FieldSetToText({vfDate, vfVisitReason, vfPayment})),
            "vfDate,vfVisitReason,vfPayment");
  EXPECT_EQ(S(FieldSetToText({})), "");
  EXPECT_EQ(FieldSetFromText("VFSUMMARY,vfdate,,vfNoSuchField,vfInfo"),
            (TVisitFieldSet{vfSummary, vfDate, vfInfo}));
  EXPECT_TRUE(FieldSetFromText("").isEmpty());
  for (int i = 0; i < kVisitFieldTypeCount; ++i) {
    TVisitFieldType back = vfDate;
    ASSERT_TRUE(
        VisitFieldFromIdentifier(VisitFieldIdentifier(static_cast<TVisitFieldType>(i)), back));
    EXPECT_EQ(back, i);
  }
  EXPECT_EQ(VisitFieldPresetOfFormType(vfOverdueFee), nullptr);
  EXPECT_EQ(VisitFieldPresetOfFormType(vfAllFields)->fields2,
            (TVisitFieldSet{vfDiagnosis, vfEtiology, vfPrognosis, vfPlan, vfConsiderations,
                            vfTreatment, vfChanges, vfInfo}));
  EXPECT_EQ(VisitFieldPresetOfFormType(vfAnimalFirst)->fields1,
            (TVisitFieldSet{vfDate, vfVisitReason, vfAgeWeightHeight, vfInterview, vfExamination,
                            vfPayment}));
}

/// The defaults in list order, each loadable with its values.
TEST_F(VisitTypes, DefaultsAndLoad) {
  EXPECT_EQ(Names(), kDefaultOrder);
  TVisitTypes types(Db());
  ASSERT_TRUE(types.Query(true));
  const auto first = types.VisitTypeAtRow(0);
  EXPECT_EQ(S(first->Name()), "Aikuinen, ensimmäinen käynti");
  EXPECT_EQ(first->NextID(), IdOf("Aikuinen, jatkokäynti"));
  EXPECT_FALSE(first->Modified());
  EXPECT_EQ(types.Fields2(0), first->Fields2());
  try {
    TVisitType missing(Db(), 777);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Failed to find an existing visit type with ID 777");
  }
}

/// A new type is stored enabled and last whatever the record held; an
/// edited type keeps its place; a copy goes last.
TEST_F(VisitTypes, InsertUpdateCopy) {
  TVisitType type(Db());
  EXPECT_TRUE(type.Modified());
  type.SetName("Hieronta");
  type.SetEnabled(false);
  type.Save();
  EXPECT_EQ(
      Raw("select Enabled || '|' || SortKey from VisitType where ID=" + QString::number(type.ID())),
      "1|8");
  TVisitType edited(Db(), IdOf("Lapsi, jatkokäynti"));
  edited.SetFee(3000);
  edited.SetEnabled(false);
  edited.Save();
  EXPECT_FALSE(edited.Modified());
  EXPECT_EQ(Names().indexOf("Lapsi, jatkokäynti"), 3);
  EXPECT_FALSE(Names(true).contains("Lapsi, jatkokäynti"));
  TVisitType copy(Db(), IdOf("Aikuinen, jatkokäynti"));
  copy.SetName(VisitTypeCopyName(copy.Name()));
  copy.SaveAsCopy();
  EXPECT_EQ(Names().last(), "Kopio: Aikuinen, jatkokäynti");
  EXPECT_EQ(Raw("select Fields1 from VisitType where ID=" + QString::number(copy.ID())),
            Raw("select Fields1 from VisitType where Name='Aikuinen, jatkokäynti'"));
}

/// Inserting into an empty table starts the sort keys at 1.
TEST_F(VisitTypes, InsertIntoEmptyTable) {
  RawExec(Path(), {"delete from VisitType"});
  const int id = AddType("Ainoa", "", 0, 0);
  EXPECT_EQ(Raw("select SortKey from VisitType where ID=" + QString::number(id)), "1");
  AddType("Toinen", "", 0, 0);
  EXPECT_EQ(Names(), (QStringList{"Ainoa", "Toinen"}));
}

/// Deleting a type that is another's next type leaves that one with none;
/// an unsaved type cannot be deleted; the defaults come back on reset.
TEST_F(VisitTypes, DeleteAndReset) {
  TVisitType subsequent(Db(), IdOf("Aikuinen, jatkokäynti"));
  subsequent.Delete();
  TVisitType first(Db(), IdOf("Aikuinen, ensimmäinen käynti"));
  EXPECT_EQ(first.NextID(), 0);
  EXPECT_EQ(Raw("select count(*) from VisitType"), "6");
  try {
    TVisitType(Db()).Delete();
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Cannot delete unsaved visit type");
  }
  TVisitTypes types(Db());
  types.ResetToDefaults();
  EXPECT_EQ(Names(), kDefaultOrder);
}

/// Moving exchanges sort keys with the neighbour; the ends do nothing.
TEST_F(VisitTypes, Move) {
  TVisitTypes types(Db());
  types.Query(false);
  EXPECT_EQ(types.MoveType(6, false), -1);
  EXPECT_EQ(types.MoveType(0, true), -1);
  EXPECT_EQ(types.MoveType(-1, true), -1);
  EXPECT_EQ(Names(), kDefaultOrder);
  EXPECT_EQ(types.MoveType(2, true), 1);
  EXPECT_EQ(types.Name(1), "Lapsi, ensimmäinen käynti");
  EXPECT_EQ(types.Name(2), "Aikuinen, jatkokäynti");
  QStringList expected = kDefaultOrder;
  expected.swapItemsAt(1, 2);
  EXPECT_EQ(Names(), expected);
}

/// A visit whose description, fee and VAT match two types, and whose field
/// sets match only the second, is that second type; without any field-set
/// match the first of the two; with no match at all none.
TEST_F(VisitTypes, FindTypeOfVisitInTwoPasses) {
  RawExec(Path(), {"delete from VisitType"});
  const int a = AddType("A", "Hoito", 5000, 2400, {vfDate});
  const int b = AddType("B", "Hoito", 5000, 2400, {vfDate, vfSummary});
  const int disabled = AddType("C", "Hoito", 5000, 2400, {vfInfo});
  TVisitType c(Db(), disabled);
  c.SetEnabled(false);
  c.Save();
  auto visit = TVisit::CreateNew(Db(), NewClient());
  visit->SetDescription("Hoito");
  visit->SetPayment(5000);
  visit->SetPaymentVAT(2400);
  visit->SetDisplayFields1({vfDate, vfSummary});
  TVisitTypes types(Db());
  EXPECT_EQ(types.FindTypeOfVisit(*visit, false), b);
  EXPECT_EQ(types.FindTypeOfVisit(*visit, true), 1);
  visit->SetDisplayFields1({vfInfo});  // only the disabled type has these
  EXPECT_EQ(types.FindTypeOfVisit(*visit, false), a);
  visit->SetPaymentVAT(1000);
  EXPECT_EQ(types.FindTypeOfVisit(*visit, false), -1);
}

/// The type of a new visit: the first enabled type without earlier visits;
/// after a first-visit type its next type, with the earlier reason; after a
/// visit matching no type the first enabled one; a next type that no longer
/// exists counts as none.
TEST_F(VisitTypes, ChooseTypeForNewVisit) {
  const int client = NewClient();
  const int adultFirst = IdOf("Aikuinen, ensimmäinen käynti");
  const int adultNext = IdOf("Aikuinen, jatkokäynti");
  {
    auto visit = TVisit::CreateNew(Db(), client);
    EXPECT_EQ(ChooseVisitTypeForNewVisit(Db(), *visit), adultFirst);
    EXPECT_EQ(S(visit->DisplayFields1Text()),
              "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,"
              "vfExamination,vfFindings,vfPayment,vfImage");
    EXPECT_EQ(S(visit->Description()), "Aikuinen, ensimmäinen käynti");
    visit->SetReason("Selkäkipu");
    visit->SetDate(TDateTime::FromDate(2026, 3, 1));
  }
  {
    auto visit = TVisit::CreateNew(Db(), client);
    EXPECT_EQ(ChooseVisitTypeForNewVisit(Db(), *visit), adultNext);
    EXPECT_EQ(S(visit->Reason()), "Selkäkipu");
    EXPECT_EQ(S(visit->Description()), "Aikuinen, jatkokäynti");
    visit->SetDescription("Oma kuvaus");  // matches no type any more
  }
  {
    auto visit = TVisit::CreateNew(Db(), client);
    EXPECT_EQ(ChooseVisitTypeForNewVisit(Db(), *visit), adultFirst);
    visit->Delete();
  }
  // A next type that is gone (the set-null left out, as an older file may
  // have it) gives the same type again. A server keeps its references.
  if (TestsOnServer()) {
    return;
  }
  const int lonely = AddType("Yksin", "Yksin", 100, 0, {vfDate}, 9999);
  {
    auto visit = TVisit::CreateNew(Db(), client);
    ApplyVisitType(*visit, TVisitType(Db(), lonely));
    visit->SetDate(TDateTime::FromDate(2026, 3, 11));
  }
  auto visit = TVisit::CreateNew(Db(), client);
  EXPECT_EQ(ChooseVisitTypeForNewVisit(Db(), *visit), lonely);
}

/// With no enabled type, a new visit gets none and keeps empty field sets.
TEST_F(VisitTypes, NoEnabledType) {
  RawExec(Path(), {"update VisitType set Enabled = 0"});
  auto visit = TVisit::CreateNew(Db(), NewClient());
  EXPECT_EQ(ChooseVisitTypeForNewVisit(Db(), *visit), 0);
  EXPECT_TRUE(visit->DisplayFields1Text().isEmpty());
  EXPECT_FALSE(visit->Modified());
}

/// The dialog's numbers: locale decimal text to hundredths exactly, and back.
TEST(VisitTypeNumbers, DecimalTexts) {
  const std::pair<const char*, int> parsed[] = {
      {"24", 2400},        {"45,5", 4550},         {"45,50", 4550}, {"0,53", 53},
      {"12,345", 1234},    {" 7 ", 700},           {",5", 50},      {"-1,25", -125},
      {"1 000,5", 100050}, {"1\u00a0000", 100000}, {"0", 0},
  };
  for (const auto& [text, value] : parsed) {
    EXPECT_EQ(DecimalTextToHundredths(QString::fromUtf8(text)), value) << text;
  }
  for (const char* bad : {"", "abc", "4,5,5", "45.5", "1e3", "12,3x", "-", "99999999999"}) {
    EXPECT_THROW(DecimalTextToHundredths(bad), EKuvoError) << bad;
  }
  try {
    DecimalTextToHundredths("abc");
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()),
              "\"abc\" ei ole kelvollinen määrä. Kirjoita se numeroin, esimerkiksi 65,50.");
  }
  const std::pair<int, const char*> shown[] = {
      {4550, "45,5"}, {4500, "45"}, {53, "0,53"}, {5, "0,05"}, {123456, "1234,56"}};
  for (const auto& [value, text] : shown) {
    EXPECT_EQ(S(HundredthsToDecimalText(value)), text);
    EXPECT_EQ(DecimalTextToHundredths(HundredthsToDecimalText(value)), value);
  }
  EXPECT_EQ(DecimalTextToHundredths(HundredthsToDecimalText(-125)), -125);
  EXPECT_EQ(S(VisitTypeEnabledText(true)), "Käytössä");
  EXPECT_EQ(S(VisitTypeEnabledText(false)), "Pois käytöstä");
}

}  // namespace
