/*
 * Checks the payment identifiers built from an invoice number. These are the national reference
 * with its check digit, the RF creditor reference, the match key that brings both forms together,
 * the 54-digit virtual barcode and the EPC QR text. Expected values are fixed strings, so each
 * case traces how one input is laid out.
 */
#include "invoicing/EpcQrCode.h"
#include "invoicing/ReferenceNumber.h"
#include "invoicing/VirtualBarcode.h"

#include <gtest/gtest.h>

namespace {

// Pairs an invoice number with its expected grouped reference.
struct ReferenceCase {
  int invoiceNumber;
  const char* reference;
};

class MakeReferenceNumberTable : public testing::TestWithParam<ReferenceCase> {};

TEST_P(MakeReferenceNumberTable, GroupsWithCheckDigit) {
  EXPECT_EQ(MakeReferenceNumber(GetParam().invoiceNumber).toStdString(), GetParam().reference);
}

// Each reference is "10" followed by the invoice number and a check digit, grouped in fives from
// the right. The digits weighted 7, 3, 1 from the right fit the check digits here: 101 gives 7 + 0
// + 1 = 8, and 10 − 8 = 2, giving "1012".
INSTANTIATE_TEST_SUITE_P(Cases, MakeReferenceNumberTable,
                         testing::Values(ReferenceCase{1, "1012"}, ReferenceCase{12, "10126"},
                                         ReferenceCase{123, "1 01239"},
                                         ReferenceCase{1000, "10 10002"},
                                         ReferenceCase{12345, "101 23456"},
                                         ReferenceCase{1234567, "10123 45671"},
                                         ReferenceCase{12345678, "1 01234 56783"},
                                         ReferenceCase{2147483647, "102 14748 36477"}));

TEST(ReferenceNumber, ComparisonForm) {
  // The comparison form drops blanks and leading zeros, so all-zero input becomes empty.
  EXPECT_EQ(ReferenceComparisonForm("00000 00000 1012 3").toStdString(), "10123");
  EXPECT_EQ(ReferenceComparisonForm("101 23456").toStdString(), "10123456");
  EXPECT_EQ(ReferenceComparisonForm("000").toStdString(), "");
}

TEST(ReferenceNumber, ParseInvoiceNumber) {
  EXPECT_EQ(ParseInvoiceNumber("42"), 42);
  EXPECT_EQ(ParseInvoiceNumber(" 7 "), 7);
  // Zero, negative, non-numeric, empty and decimal text, and numbers beyond int range, all give 0.
  for (const char* bad : {"0", "-5", "abc", "", "1.5", "99999999999"}) {
    EXPECT_EQ(ParseInvoiceNumber(bad), 0) << bad;
  }
}

/// The known answer of the banks' barcode guide, and the zero rules.
TEST(VirtualBarcode, Version4) {
  // The layout is version digit 4, the 16 account digits, 6 digits of euros, 2 of cents, three
  // zeros, the reference padded to 20 digits, then the due date as YYMMDD. For example, 488315
  // cents becomes 004883 and 15.
  EXPECT_EQ(VirtualBarcode("FI79 4405 2020 0360 82", 488315, "86851 62596 19897",
                           TDateTime::FromDate(2010, 6, 12))
                .toStdString(),
            "479440520200360820048831500000000868516259619897100612");
  // 100000000 cents needs more than six euro digits, so the amount field is all zeros, and an
  // empty date gives 000000.
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100000000, "1012", TDateTime()).toStdString(),
            "479440520200360820000000000000000000000000001012000000");
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", -5, "1012", TDateTime()).size(), 54);
  // A non-FI account, an empty reference or a reference over 20 digits gives no barcode.
  EXPECT_EQ(VirtualBarcode("SE4550000000058398257466", 100, "1012", TDateTime()), QString());
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100, "", TDateTime()), QString());
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100, "123456789012345678901", TDateTime()),
            QString());
}

/// The international form of a reference: check digits by ISO 11649, the
/// print form in groups of four, and both forms meeting in one match key.
TEST(CreditorReference, MakeCheckAndMatch) {
  EXPECT_EQ(MakeCreditorReference("11112").toStdString(), "RF98 1111 2");
  // Worked check: "1054" + "RF00" becomes 1054271500, whose remainder modulo 97 is 34, and 98 − 34
  // = 64.
  EXPECT_EQ(MakeCreditorReference("1054").toStdString(), "RF64 1054");
  EXPECT_EQ(MakeCreditorReference("539007547034").toStdString(), "RF18 5390 0754 7034");
  EXPECT_EQ(MakeReferenceNumber(12345, rfCreditor),
            MakeCreditorReference(MakeReferenceNumber(12345)));
  EXPECT_EQ(MakeReferenceNumber(12345, rfNational).toStdString(), "101 23456");
  EXPECT_EQ(MakeCreditorReference(""), QString());
  // Empty input and input that is too long give no creditor reference.
  EXPECT_EQ(MakeCreditorReference("1234567890123456789012"), QString());
  EXPECT_TRUE(IsCreditorReference("RF18 5390 0754 7034"));
  EXPECT_TRUE(IsCreditorReference("rf18539007547034"));
  EXPECT_FALSE(IsCreditorReference("RF19 5390 0754 7034"));
  EXPECT_FALSE(IsCreditorReference("1054"));
  // Valid RF forms and zero-padded or blank-split national forms all reduce to 1054. "RF65 1054"
  // has a wrong check, so it stays as text without blanks.
  const std::pair<const char*, const char*> keys[] = {
      {"RF64 1054", "1054"},    {"RF6400001054", "1054"}, {"00000000000000001054", "1054"},
      {"1054", "1054"},         {"10 54", "1054"},        {"RF65 1054", "RF651054"},
      {"RF98 1111 2", "11112"},
  };
  for (const auto& [reference, key] : keys) {
    EXPECT_EQ(ReferenceMatchKey(reference).toStdString(), key) << reference;
  }
}

/// The known answers of the banks' barcode guide for versions 5 and 4 on
/// one account.
TEST(VirtualBarcode, Version5AndKnownAnswers) {
  const QString iban = "FI37 1590 3000 0007 76";
  // Version 5 is digit 5, the account digits, an 8-digit amount, the two RF check digits, the
  // reference padded to 21 digits, then YYMMDD.
  EXPECT_EQ(VirtualBarcode(iban, 110, "RF98 11112", TDateTime::FromDate(2017, 1, 1)).toStdString(),
            "537159030000007760000011098000000000000000011112170101");
  EXPECT_EQ(VirtualBarcode(iban, 1225, "11112", TDateTime::FromDate(2016, 12, 21)).toStdString(),
            "437159030000007760000122500000000000000000011112161221");
  EXPECT_EQ(VirtualBarcode(iban, 0, "11112", TDateTime()).toStdString(),
            "437159030000007760000000000000000000000000011112000000");
  // A wrong RF check or letters in the RF reference give no barcode.
  EXPECT_EQ(VirtualBarcode(iban, 110, "RF99 11112", TDateTime()), QString());
  EXPECT_EQ(VirtualBarcode(iban, 110, MakeCreditorReference("ABC1"), TDateTime()), QString());
}

/// The EPC QR text: fixed header, the payee's data without blanks, the
/// amount with a decimal point, an empty purpose and the reference; no
/// code without an account or a payee.
TEST(EpcQrCode, Payload) {
  // The BIC and IBAN lose their blanks, and 123450 cents becomes EUR1234.50.
  EXPECT_EQ(
      EpcQrPayload("NDEA FIHH", "Kuvo Oy", "FI37 1590 3000 0007 76", 123450, "RF18 5390 0754 7034")
          .toStdString(),
      "BCD\n002\n1\nSCT\nNDEAFIHH\nKuvo Oy\nFI3715903000000776\nEUR1234.50\n\nRF18539007547034");
  // An amount of 0 leaves the amount line empty, and an empty BIC leaves its line empty.
  EXPECT_EQ(EpcQrPayload("", "Kuvo Oy", "FI3715903000000776", 0, "1012").toStdString(),
            "BCD\n002\n1\nSCT\n\nKuvo Oy\nFI3715903000000776\n\n\n1012");
  // A payee name of 71 characters is cut to 70 on its line.
  EXPECT_EQ(EpcQrPayload("", QString(71, 'x'), "FI3715903000000776", 5, "").section('\n', 5, 5),
            QString(70, 'x'));
  // An empty payee or an empty account gives no payload.
  EXPECT_EQ(EpcQrPayload("", "", "FI3715903000000776", 100, "1012"), QString());
  EXPECT_EQ(EpcQrPayload("", "Kuvo Oy", "", 100, "1012"), QString());
}

}  // namespace
