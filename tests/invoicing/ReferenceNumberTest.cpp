#include "invoicing/ReferenceNumber.h"
#include "invoicing/VirtualBarcode.h"

#include <gtest/gtest.h>

namespace {

struct ReferenceCase {
  int invoiceNumber;
  const char* reference;
};

class MakeReferenceNumberTable : public testing::TestWithParam<ReferenceCase> {};

TEST_P(MakeReferenceNumberTable, GroupsWithCheckDigit) {
  EXPECT_EQ(MakeReferenceNumber(GetParam().invoiceNumber).toStdString(), GetParam().reference);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeReferenceNumberTable,
    testing::Values(ReferenceCase{1, "1012"}, ReferenceCase{12, "10126"},
                    ReferenceCase{123, "1 01239"}, ReferenceCase{1000, "10 10002"},
                    ReferenceCase{12345, "101 23456"}, ReferenceCase{1234567, "10123 45671"},
                    ReferenceCase{12345678, "1 01234 56783"},
                    ReferenceCase{2147483647, "102 14748 36477"}));

TEST(ReferenceNumber, ComparisonForm) {
  EXPECT_EQ(ReferenceComparisonForm("00000 00000 1012 3").toStdString(), "10123");
  EXPECT_EQ(ReferenceComparisonForm("101 23456").toStdString(), "10123456");
  EXPECT_EQ(ReferenceComparisonForm("000").toStdString(), "");
}

TEST(ReferenceNumber, ParseInvoiceNumber) {
  EXPECT_EQ(ParseInvoiceNumber("42"), 42);
  EXPECT_EQ(ParseInvoiceNumber(" 7 "), 7);
  for (const char* bad : {"0", "-5", "abc", "", "1.5", "99999999999"}) {
    EXPECT_EQ(ParseInvoiceNumber(bad), 0) << bad;
  }
}

/// The known answer of the banks' barcode guide, and the zero rules.
TEST(VirtualBarcode, Version4) {
  EXPECT_EQ(VirtualBarcode("FI79 4405 2020 0360 82", 488315, "86851 62596 19897",
                           TDateTime::FromDate(2010, 6, 12))
                .toStdString(),
            "479440520200360820048831500000000868516259619897100612");
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100000000, "1012", TDateTime()).toStdString(),
            "479440520200360820000000000000000000000000001012000000");
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", -5, "1012", TDateTime()).size(), 54);
  EXPECT_EQ(VirtualBarcode("SE4550000000058398257466", 100, "1012", TDateTime()), QString());
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100, "", TDateTime()), QString());
  EXPECT_EQ(VirtualBarcode("FI7944052020036082", 100, "123456789012345678901", TDateTime()),
            QString());
}

}  // namespace
