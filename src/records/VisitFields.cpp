/*
 * Maps each visit field value to a text identifier and a caption message through one table indexed
 * by the value. It also converts ordered field lists to and from comma-joined identifier text for
 * storage. The text form drops anything it cannot look up, so a list read back holds only
 * catalogue values. The presets pair each old form type with three such lists; they are built once
 * and looked up by form type.
 */
#include "records/VisitFields.h"

#include "foundation/Messages.h"

#include <QStringList>

namespace {

struct TFieldDef {
  const char* identifier;
  const char* caption;  // message
};

// Indexed by the field value, so the rows must stay in the enum's order: kFields[vfImage] is row
// 9, {"vfImage", "rsimages"}. The second string is a message key given to Msg.
constexpr TFieldDef kFields[kVisitFieldTypeCount] = {
    {"vfDate", "rsdate"},
    {"vfPainAssessment", "rspainassessment"},
    {"vfVisitReason", "rsvisitreason"},
    {"vfHistory", "rshistory"},
    {"vfIrritants", "rsirritants"},
    {"vfMitigants", "rsmitigants"},
    {"vfExamination", "rsexamination"},
    {"vfInterview", "rsinterview"},
    {"vfFindings", "rsfindings"},
    {"vfImage", "rsimages"},
    {"vfAgeWeightHeight", "rsageweightheight"},
    {"vfPayment", "rspayment"},
    {"vfDiagnosis", "rsdiagnosis"},
    {"vfPrognosis", "rsprognosis"},
    {"vfPlan", "rsplan"},
    {"vfTreatment", "rstreatment"},
    {"vfInfo", "rsinfo"},
    {"vfConsiderations", "rsconsiderations"},
    {"vfEtiology", "rsetiology"},
    {"vfChanges", "rschanges"},
    {"vfSummary", "rssummary"},
};

bool InCatalogue(int field) {
  return field >= 0 && field < kVisitFieldTypeCount;
}

// Lets the preset lists be written as numbers; each int is cast as it stands, so Set({0, 20})
// gives [vfDate, vfSummary].
TVisitFieldSet Set(std::initializer_list<int> values) {
  TVisitFieldSet set;
  for (const int value : values) {
    set.append(static_cast<TVisitFieldType>(value));
  }
  return set;
}

}  // namespace

QString VisitFieldIdentifier(TVisitFieldType field) {
  return InCatalogue(field) ? QString::fromLatin1(kFields[field].identifier) : QString();
}

QString VisitFieldCaption(TVisitFieldType field) {
  return Msg(kFields[InCatalogue(field) ? field : vfDate].caption);
}

// Scans the table linearly after trimming, so " vfdate " finds vfDate; on no match, field is left
// as the caller set it.
bool VisitFieldFromIdentifier(const QString& identifier, TVisitFieldType& field) {
  const QString trimmed = identifier.trimmed();
  for (int i = 0; i < kVisitFieldTypeCount; ++i) {
    if (trimmed.compare(QLatin1String(kFields[i].identifier), Qt::CaseInsensitive) == 0) {
      field = static_cast<TVisitFieldType>(i);
      return true;
    }
  }
  return false;
}

QString FieldSetToText(const TVisitFieldSet& fields) {
  QStringList identifiers;
  // A value outside the catalogue adds an empty piece: [vfDate, 99] gives "vfDate,", which
  // FieldSetFromText reads back as [vfDate].
  for (const TVisitFieldType field : fields) {
    identifiers << VisitFieldIdentifier(field);
  }
  return identifiers.join(QLatin1Char(','));
}

TVisitFieldSet FieldSetFromText(const QString& text) {
  TVisitFieldSet fields;
  // The split skips empty pieces, and a blank piece such as " " trims to empty, matches no
  // identifier and is dropped too, so " vfDate, ,vfPlan" gives [vfDate, vfPlan]. Duplicates are
  // kept.
  for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    TVisitFieldType field = vfDate;
    if (VisitFieldFromIdentifier(piece, field)) {
      fields.append(field);
    }
  }
  return fields;
}

const std::array<TVisitFieldPreset, 7>& VisitFieldPresets() {
  // Built on the first call and shared after. Child first visits get the same lists as adult first
  // visits, and only the all-fields entry has no name message.
  static const std::array<TVisitFieldPreset, 7> presets{{
      {vfAdultFirst, "rsadultfirstvisit", Set({0, 1, 2, 10, 7, 6, 8, 11, 9}),
       Set({12, 18, 13, 14, 17, 15, 16}), Set({20})},
      {vfAdultSubsequent, "rsadultsubsequentvisit", Set({0, 1, 2, 7, 6, 15, 19, 11, 9}), Set({16}),
       Set({20})},
      {vfChildFirst, "rschildfirstvisit", Set({0, 1, 2, 10, 7, 6, 8, 11, 9}),
       Set({12, 18, 13, 14, 17, 15, 16}), Set({20})},
      {vfChildSubsequent, "rschildsubsequentvisit", Set({0, 1, 2, 10, 7, 6, 15, 19, 11, 9}),
       Set({16}), Set({20})},
      {vfAnimalFirst, "rsanimalfirstvisit", Set({0, 2, 10, 7, 6, 11}), Set({15, 16}), Set({20})},
      {vfAnimalSubsequent, "rsanimalsubsequentvisit", Set({0, 2, 10, 7, 6, 11}), Set({15, 16}),
       Set({20})},
      {vfAllFields, nullptr, Set({0, 1, 2, 10, 3, 7, 4, 5, 6, 8, 11, 9}),
       Set({12, 18, 13, 14, 17, 15, 19, 16}), Set({20})},
  }};
  return presets;
}

const TVisitFieldPreset* VisitFieldPresetOfFormType(int formType) {
  // Linear search; vfOverdueFee has no entry, so it ends here with nullptr.
  for (const TVisitFieldPreset& preset : VisitFieldPresets()) {
    if (preset.formType == formType) {
      return &preset;
    }
  }
  return nullptr;
}
