// The visit type list of the settings page and the visit type dialog: the
// dialog's number texts both ways, the check lists that share the fields,
// the presets, and where added, edited and copied types end up in the list.

#include "records/VisitType.h"
#include "ui/controls/KuvoControls.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/VisitTypeDialog.h"
#include "ui/settings/VisitTypesFrame.h"

#include "tests/invoice_email_ui/ModalSteps.h"
#include "tests/settings_ui/SettingsUiSupport.h"
#include "tests/support/ListViews.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include <functional>

namespace {

class VisitTypes : public TMainWindowFixture {
protected:
  TVisitTypesFrame& Frame() {
    Form().ShowPage(pnSettings);
    auto* page = qobject_cast<TSettingsPage*>(Form().PagePanel(pnSettings));
    return Child<TVisitTypesFrame>(*page, "FrameVisitTypes");
  }

  // Answers the next visit type dialog with the step, which ends it.
  void OnDialog(std::function<void(TVisitTypeDialog&)> step) {
    OnModal(Form(), QStringLiteral("FormVisitType"),
            [step](QWidget& dialog) { step(static_cast<TVisitTypeDialog&>(dialog)); });
  }

  // The names of the list, top to bottom.
  QStringList Names() { return ListColumn(Child<TKuvoListView>(Frame(), "ListViewVisitTypes"), 3); }

  QString SelectedName() {
    auto& list = Child<TKuvoListView>(Frame(), "ListViewVisitTypes");
    return Names().value(list.SelectedRow());
  }

  void Select(int row) { Child<TKuvoListView>(Frame(), "ListViewVisitTypes").SelectRow(row); }

  // The type stored under the name.
  std::unique_ptr<TVisitType> Stored(const QString& name) {
    TVisitTypes types(*Form().Database());
    types.Query(false);
    for (int row = 0; row < types.Count(); ++row) {
      if (types.Name(row) == name) {
        return types.VisitTypeAtRow(row);
      }
    }
    ADD_FAILURE() << "no type " << S(name);
    return nullptr;
  }
};

/// Fee and VAT typed in the locale's format are stored exactly in
/// hundredths, digits beyond the second decimal dropped; a new type is
/// stored enabled and last even with "Käytössä" unchecked.
TEST_F(VisitTypes, AddConvertsTheNumbers) {
  const struct {
    const char* fee;
    const char* vat;
    int storedFee;
    int storedVat;
  } cases[] = {
      {"45,50", "24", 4550, 2400},  {"45,5", "25,5", 4550, 2550},  {"0,53", "0", 53, 0},
      {"12,345", "10", 1234, 1000}, {"1 200", "14", 120000, 1400},
  };
  int added = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fee);
    const QString name = QStringLiteral("Tyyppi %1").arg(++added);
    OnDialog([&](TVisitTypeDialog& dialog) {
      Child<TKuvoEdit>(dialog, "EditName").setText(name);
      Child<TKuvoEdit>(dialog, "EditFee").setText(QString::fromUtf8(c.fee));
      Child<TKuvoEdit>(dialog, "EditVAT").setText(QString::fromUtf8(c.vat));
      Child<QCheckBox>(dialog, "CheckBoxEnabled").setChecked(false);
      Child<QPushButton>(dialog, "ButtonSave").click();
    });
    Frame().ButtonAddVisitTypeClick();
    const auto type = Stored(name);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Fee(), c.storedFee);
    EXPECT_EQ(type->VAT(), c.storedVat);
    EXPECT_TRUE(type->Enabled());
    EXPECT_EQ(Names().last(), name);
    EXPECT_EQ(Frame().SelectedId(), type->ID());
  }
}

/// The dialog shows the stored numbers without trailing zeros, and
/// accepting it unchanged stores the same numbers; editing keeps the type's
/// place in the list.
TEST_F(VisitTypes, EditUnchangedKeepsNumbersAndPlace) {
  Frame();
  {
    auto type = Stored(Names().at(1));
    type->SetFee(4550);
    type->SetVAT(2550);
    type->Save();
  }
  const QStringList before = Names();
  QString shownFee;
  QString shownVat;
  OnDialog([&](TVisitTypeDialog& dialog) {
    shownFee = Child<TKuvoEdit>(dialog, "EditFee").text();
    shownVat = Child<TKuvoEdit>(dialog, "EditVAT").text();
    Child<QPushButton>(dialog, "ButtonSave").click();
  });
  Select(1);
  Frame().ButtonEditVisitTypeClick();
  EXPECT_EQ(S(shownFee), "45,5");
  EXPECT_EQ(S(shownVat), "25,5");
  const auto type = Stored(before.at(1));
  EXPECT_EQ(type->Fee(), 4550);
  EXPECT_EQ(type->VAT(), 2550);
  EXPECT_EQ(Names(), before);
}

/// A fee that is not a number is refused when "Tallenna" is pressed: the
/// error is shown, the dialog stays open and nothing is stored.
TEST_F(VisitTypes, FeeThatIsNoNumberIsRefused) {
  const QStringList before = Names();
  bool stillOpen = false;
  OnDialog([&](TVisitTypeDialog& dialog) {
    Child<TKuvoEdit>(dialog, "EditName").setText(QStringLiteral("Virheellinen"));
    Child<TKuvoEdit>(dialog, "EditFee").setText(QStringLiteral("45 e"));
    Child<QPushButton>(dialog, "ButtonSave").click();
    stillOpen = dialog.isVisible();
    Child<QPushButton>(dialog, "ButtonCancel").click();
  });
  Frame().ButtonAddVisitTypeClick();
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(m_ui.errors.size(), 1);
  EXPECT_EQ(S(m_ui.errors.first()),
            "Virhe: \"45 e\" ei ole kelvollinen määrä. Kirjoita se numeroin, esimerkiksi 65,50.");
  EXPECT_EQ(Names(), before);
}

/// The three check lists: all 21 fields in each, the type's set first and
/// checked; checking a field in one list unchecks it in the others; the
/// arrows move a row with its check mark; a preset replaces all three; the
/// checked rows in list order become the sets.
TEST_F(VisitTypes, FieldListsShareTheFields) {
  Frame();
  {
    auto type = Stored(Names().first());
    type->SetFields1({vfDate, vfVisitReason, vfPayment});
    type->SetFields2({vfTreatment});
    type->SetFields3({vfSummary});
    type->Save();
  }
  OnDialog([&](TVisitTypeDialog& dialog) {
    TKuvoListView& first = Child<TKuvoListView>(dialog, "CheckListBoxFields1");
    TKuvoListView& second = Child<TKuvoListView>(dialog, "CheckListBoxFields2");
    EXPECT_EQ(first.RowCount(), kVisitFieldTypeCount);
    EXPECT_EQ(S(first.Model().Text(1, 0)), "Käynnin syy");
    EXPECT_EQ(dialog.CheckedFields(0), (TVisitFieldSet{vfDate, vfVisitReason, vfPayment}));
    EXPECT_EQ(S(first.Model().Text(3, 0)), "Kipuarvio");  // the unchecked, in catalogue order

    // Hoito checked in the first list (Space on its row) leaves the second.
    first.setFocus();
    first.SelectID(vfTreatment);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&first, &space);
    EXPECT_TRUE(dialog.CheckedFields(1).isEmpty());
    EXPECT_FALSE(ListChecked(second, 0));
    EXPECT_EQ(dialog.CheckedFields(0),
              (TVisitFieldSet{vfDate, vfVisitReason, vfPayment, vfTreatment}));

    // The payment moves up one place, with its check; nothing moves past
    // the top.
    first.SelectRow(2);
    dialog.MoveSelected(0, true);
    EXPECT_EQ(first.SelectedRow(), 1);
    EXPECT_EQ(first.SelectedID(), vfPayment);
    first.SelectRow(0);
    dialog.MoveSelected(0, true);
    EXPECT_EQ(first.SelectedRow(), 0);
    EXPECT_EQ(dialog.CheckedFields(0),
              (TVisitFieldSet{vfDate, vfPayment, vfVisitReason, vfTreatment}));
    second.SelectRow(second.RowCount() - 1);
    dialog.MoveSelected(1, false);
    EXPECT_EQ(second.SelectedRow(), second.RowCount() - 1);
    Child<QPushButton>(dialog, "ButtonSave").click();
  });
  Select(0);
  Frame().ButtonEditVisitTypeClick();
  const auto type = Stored(Names().first());
  EXPECT_EQ(type->Fields1(), (TVisitFieldSet{vfDate, vfPayment, vfVisitReason, vfTreatment}));
  EXPECT_TRUE(type->Fields2().isEmpty());
  EXPECT_EQ(type->Fields3(), TVisitFieldSet{vfSummary});

  // "Eläin, jatkokäynti" replaces the three lists; the choice goes back to
  // its first entry.
  OnDialog([&](TVisitTypeDialog& dialog) {
    TKuvoComboBox* presets = &Child<TKuvoComboBox>(dialog, "ComboBoxDefaultFields");
    const int animal = presets->findText(QStringLiteral("Eläin, jatkokäynti"));
    ASSERT_GT(animal, 0);
    presets->setCurrentIndex(animal);
    emit presets->activated(animal);
    EXPECT_EQ(presets->currentIndex(), 0);
    Child<QPushButton>(dialog, "ButtonSave").click();
  });
  Frame().ButtonEditVisitTypeClick();
  const auto preset = Stored(Names().first());
  EXPECT_EQ(preset->Fields1(), (TVisitFieldSet{vfDate, vfVisitReason, vfAgeWeightHeight,
                                               vfInterview, vfExamination, vfPayment}));
  EXPECT_EQ(preset->Fields2(), (TVisitFieldSet{vfTreatment, vfInfo}));
  EXPECT_EQ(preset->Fields3(), TVisitFieldSet{vfSummary});
}

/// Copying offers "Kopio: <name>" and puts the copy last; cancelling a copy
/// stores nothing.
TEST_F(VisitTypes, CopyGoesLast) {
  const QStringList before = Names();
  QString offered;
  OnDialog([&](TVisitTypeDialog& dialog) {
    offered = Child<TKuvoEdit>(dialog, "EditName").text();
    Child<QPushButton>(dialog, "ButtonCancel").click();
  });
  Select(2);
  Frame().ButtonCopyVisitTypeClick();
  EXPECT_EQ(offered, QStringLiteral("Kopio: ") + before.at(2));
  EXPECT_EQ(Names(), before);

  OnDialog([](TVisitTypeDialog& dialog) { Child<QPushButton>(dialog, "ButtonSave").click(); });
  Select(2);
  Frame().ButtonCopyVisitTypeClick();
  EXPECT_EQ(Names(), QStringList(before) << QStringLiteral("Kopio: ") + before.at(2));
  EXPECT_EQ(SelectedName(), Names().last());
}

/// "Ylös" and "Alas" exchange places with the neighbour and the selection
/// follows; the last row does not move down nor the first up.
TEST_F(VisitTypes, MoveUpAndDown) {
  const QStringList before = Names();
  const int last = static_cast<int>(before.size()) - 1;
  Select(last);
  Frame().ButtonVisitTypeDownClick();
  EXPECT_EQ(Names(), before);
  Select(0);
  Frame().ButtonVisitTypeUpClick();
  EXPECT_EQ(Names(), before);

  Select(last);
  Frame().ButtonVisitTypeUpClick();
  QStringList moved = before;
  moved.swapItemsAt(last - 1, last);
  EXPECT_EQ(Names(), moved);
  EXPECT_EQ(SelectedName(), before.at(last));
}

/// Deleting asks first; a type whose next type was deleted shows "(sama)"
/// in the dialog. Resetting asks and brings the default set back.
TEST_F(VisitTypes, DeleteAndReset) {
  const QStringList before = Names();
  {
    auto first = Stored(before.at(0));
    first->SetNextID(Stored(before.at(1))->ID());
    first->Save();
  }
  Select(1);
  m_ui.AnswerNext(false);
  Frame().ButtonDeleteVisitTypeClick();
  EXPECT_EQ(Names(), before);
  m_ui.AnswerNext(true);
  Frame().ButtonDeleteVisitTypeClick();
  EXPECT_EQ(S(m_ui.questions.last()),
            "Poista käynnin tyyppi: Poistetaanko valittu käynnin tyyppi?");
  EXPECT_FALSE(Names().contains(before.at(1)));

  QString next;
  OnDialog([&](TVisitTypeDialog& dialog) {
    next = Child<TKuvoComboBox>(dialog, "ComboBoxNextVisitType").currentText();
    Child<QPushButton>(dialog, "ButtonCancel").click();
  });
  Select(0);
  Frame().ButtonEditVisitTypeClick();
  EXPECT_EQ(S(next), "(sama)");

  m_ui.AnswerNext(true);
  Frame().ButtonResetVisitTypesClick();
  EXPECT_EQ(S(m_ui.questions.last()),
            "Käynnin tyyppien oletusasetukset: Palautetaanko käynnin tyypit oletusasetuksiin? "
            "Kaikki muutokset tällä sivulla näkyviin asetuksiin menetetään.");
  EXPECT_EQ(Names(), before);
}

}  // namespace
