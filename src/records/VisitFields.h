#pragma once

#include <QList>
#include <QString>

#include <array>

// The catalogue of visit fields. The numbers live only in memory; field
// sets are stored with the identifiers ("vfDate").
enum TVisitFieldType {
  vfDate = 0,
  vfPainAssessment = 1,
  vfVisitReason = 2,
  vfHistory = 3,
  vfIrritants = 4,
  vfMitigants = 5,
  vfExamination = 6,
  vfInterview = 7,
  vfFindings = 8,
  vfImage = 9,
  vfAgeWeightHeight = 10,
  vfPayment = 11,
  vfDiagnosis = 12,
  vfPrognosis = 13,
  vfPlan = 14,
  vfTreatment = 15,
  vfInfo = 16,
  vfConsiderations = 17,
  vfEtiology = 18,
  vfChanges = 19,
  vfSummary = 20,
};
inline constexpr int kVisitFieldTypeCount = 21;

// The kind of visit that databases from before visit types store in
// Visit.FormType.
enum TVisitFormType {
  vfAllFields = 0,
  vfAdultFirst = 1,
  vfAdultSubsequent = 2,
  vfChildFirst = 3,
  vfChildSubsequent = 4,
  vfOverdueFee = 5,
  vfAnimalFirst = 6,
  vfAnimalSubsequent = 7,
};

// An ordered list of catalogue values; the order is the display order.
using TVisitFieldSet = QList<TVisitFieldType>;

// "vfDate" ...; "" for a value outside the catalogue.
QString VisitFieldIdentifier(TVisitFieldType field);
// The caption in the current language; a value outside the catalogue gets
// the caption of vfDate.
QString VisitFieldCaption(TVisitFieldType field);
// The value of an identifier (case-insensitive); false when it names none.
bool VisitFieldFromIdentifier(const QString& identifier, TVisitFieldType& field);

// The identifiers joined with "," and no blanks; "" for an empty set.
QString FieldSetToText(const TVisitFieldSet& fields);
// Splits on "," and looks each piece up. Pieces that name no catalogue
// value (the program never writes one) are left out.
TVisitFieldSet FieldSetFromText(const QString& text);

// The field sets of the visit type dialog's quick choices, which the visit
// editor also gives to old visits that have no field sets, by their form
// type.
struct TVisitFieldPreset {
  TVisitFormType formType;
  const char* nameMessage;  // the message naming the choice, or nullptr
  TVisitFieldSet fields1;
  TVisitFieldSet fields2;
  TVisitFieldSet fields3;
};
// In the dialog's order: adult first and subsequent, child first and
// subsequent, animal first and subsequent, all fields (whose name, "Kaikki
// kentät", is the dialog's own).
const std::array<TVisitFieldPreset, 7>& VisitFieldPresets();
// The preset of an old form type; nullptr for vfOverdueFee or any other
// value, whose visits keep empty field sets.
const TVisitFieldPreset* VisitFieldPresetOfFormType(int formType);
