#pragma once

#include "records/VisitFields.h"

#include <QColor>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class TFrameAttachments;
class TKuvoComboBox;
class TKuvoDateEdit;
class TKuvoEdit;
class TKuvoMemo;
class TKuvoPanel;
class TKuvoScrollBox;
class TPractice;
class TSession;
class TVisit;
class TVisitPictures;
class TVisitTypes;

// The visit editor (VisitFrame1 on the visit page, and the content of every
// separate visit window): one visit with the fields its three field sets
// choose, laid out on the tabs "Perustiedot", "Lisätiedot" and "Yhteenveto"
// (plus "Liitetiedostot") or on one scrolling page, the visit type, the
// fee and payment, three pictures to draw on, and the buttons to delete,
// see the history, undo and copy.
//
// The visit is the session's record, shared with every other editor of the
// same visit: the editor acquires it when it shows it and lets go of it
// when another visit replaces it or on Release (the last editor's release
// writes the change-log entry). The editor saves it before another visit
// is shown and before copying or choosing pictures; the window's periodic
// save and page changes save it through the session, which first has the
// editor put its drawings into the record and waits while a stroke is
// being drawn. When the record is written by another editor (or changed
// elsewhere) the editor shows what it holds now, keeping its own drawings
// not yet stored.
//
// Edits reach the visit through its setters as they are typed, except while
// the editor fills its controls from the visit.
class TVisitFrame : public QWidget {
  Q_OBJECT

public:
  // The smallest editor; a smaller page or window scrolls.
  static constexpr QSize kMinimumSize{680, 400};

  // Picks a colour starting from the given one; false when cancelled.
  using TChooseColor = std::function<bool(QWidget* parent, QColor& colour)>;

  // The editor of a separate visit window has the button "Sulje".
  TVisitFrame(TPractice& practice, TSession& session, bool separateWindow,
              QWidget* parent = nullptr);
  ~TVisitFrame() override;

  // Opens a visit taken from a list, added or opened in a window: selects
  // the first tab, refills "Tyyppi" with the enabled visit types and the
  // check marks of "Kuvat" from the local settings, then shows the visit
  // (the session's record of it; a given record of a visit the session
  // holds already is dropped). Another visit shown before is saved and let
  // go of first.
  void OpenVisit(int visitId);
  void OpenVisit(std::unique_ptr<TVisit> visit);
  // Saves the drawings and then the visit when modified, with
  // "Tallentaa..." in the status line. A failure raises and leaves the
  // visit modified for the next try.
  void Save();
  // Saves and lets go of the shown visit; the editor then shows none.
  void Release();
  // Changes typed or drawn and not yet saved.
  bool HasUnsavedChanges() const;

  TVisit* Visit() const { return m_visit; }
  // "Käynnin tiedot", with " (Käynti poistettu)" for a deleted visit.
  QString Title() const;
  // The field that gets the focus when the visit page is shown: "Käynnin
  // syy" when it is visible, else "Kuvaus (laskulla)".
  QWidget* FocusControl() const;
  // The tabs when they are shown, else nullptr (for Ctrl+Tab).
  QTabWidget* VisibleTabs() const;

  // The buttons and the main window's actions.
  void ButtonDeleteVisitClick();
  void ButtonShowChangesClick();
  void ButtonUndoClick();
  void ButtonCopyVisitClick();
  void ButtonDrawColorClick();

  // The pen colour of the pictures; the main editor's is VisitDrawColor.
  QColor DrawColor() const;
  void SetDrawColor(const QColor& colour);
  void SetChooseColor(TChooseColor choose) { m_chooseColor = std::move(choose); }

  // Whether the editor is filling its controls (change events then do not
  // write to the visit).
  bool Loading() const { return m_loading; }

  // The editor of a catalogue field (a panel for the date, pictures,
  // age-weight-height and payment fields).
  QWidget* FieldEditor(TVisitFieldType field) const { return m_editors[field].widget; }

signals:
  // The title may have changed (a save, a delete, another visit).
  void TitleChanged();
  // "Sulje" of a separate window.
  void CloseRequested();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // What the editor of a catalogue field is made of.
  struct TEditor {
    QWidget* widget = nullptr;   // the edit, memo or panel
    QLabel* label = nullptr;     // the label beside it; nullptr for panels
    TKuvoMemo* memo = nullptr;   // for the multi-line fields
    QList<QWidget*> focusChain;  // the controls the Tab key walks through
  };

  void BuildControls();
  void BuildTextEditors();
  void BuildDatePanel();
  void BuildAgeWeightHeightPanel();
  void BuildPaymentPanel();
  void ConnectEditors();
  // Writes an edit of the controls to the visit at once, unless the
  // controls are being filled or no visit is shown.
  void Edit(const std::function<void(TVisit&)>& change);

  // Shows a visit the editor has acquired (one acquisition is the
  // editor's from then on).
  void OpenAcquired(TVisit& visit);
  void ShowVisit(TVisit& visit);
  void TakeVisit(TVisit& visit);
  void ShowShownVisit();
  // Another editor wrote the record, or it was changed elsewhere: the
  // controls show what it holds, the drawings not yet stored stay.
  void ShowWrittenVisit();
  // Tells the other editors of the record that it changed in memory (undo,
  // rollback).

  void GiveLegacyFieldSets();
  void RecogniseVisitType();
  void FillEditors();
  // The pictures from the record; with replaceDrawn false a picture drawn
  // here and not yet stored stays, and one shown as the record holds it is
  // not read again.
  void LoadPictures(bool replaceDrawn);
  void SaveDrawings();

  void ApplyTabsMode();
  void Relayout();
  int VisibleWidth() const;
  int PlaceFieldSet(int set, const TVisitFieldSet& fields, int editorLeft, int editorWidth);
  void FitFilledFields();
  void UpdateTabOrder(const std::array<TVisitFieldSet, 3>& sets);
  std::array<TVisitFieldSet, 3> ShownFieldSets() const;

  void ComboBoxVisitTypeChange(int row);
  void CheckBoxVisitTabsClick(bool checked);
  void PicturesChoiceChange();
  void EditPaidEditingDone();
  void SetPicturesChosenFromSettings();

  TPractice& m_practice;
  TSession& m_session;
  bool m_separateWindow;
  TVisit* m_visit = nullptr;
  // The field sets laid out, and the picture texts shown (as the record
  // held them when read or stored).
  std::array<TVisitFieldSet, 3> m_laidOutSets{};
  std::array<QString, 3> m_loadedPictures;
  std::unique_ptr<TVisitTypes> m_types;
  bool m_loading = false;
  int m_saving = 0;
  TChooseColor m_chooseColor;

  TKuvoComboBox* m_comboBoxVisitType = nullptr;
  QCheckBox* m_checkBoxVisitTabs = nullptr;
  TKuvoEdit* m_editDescription = nullptr;
  // The top row; the invoice text moves onto a line of its own when the
  // frame is too narrow for it to be read beside the type (FitTopRow).
  QGridLayout* m_topRow = nullptr;
  QLabel* m_labelDescription = nullptr;
  int m_descriptionBelow = -1;  // 1 on its own line, 0 beside, -1 not yet placed
  void FitTopRow();
  QTabWidget* m_pageControl = nullptr;
  std::array<TKuvoScrollBox*, 3> m_scrollBoxes{};
  QWidget* m_attachmentsTab = nullptr;
  TKuvoScrollBox* m_scrollBoxPage = nullptr;
  QWidget* m_pageContainer = nullptr;
  QLabel* m_attachmentsTitle = nullptr;
  std::array<TKuvoPanel*, 3> m_panels{};
  QWidget* m_unusedEditors = nullptr;
  TFrameAttachments* m_attachments = nullptr;

  std::array<TEditor, kVisitFieldTypeCount> m_editors{};
  TKuvoDateEdit* m_dateEditDate = nullptr;
  TKuvoEdit* m_editAge = nullptr;
  TKuvoEdit* m_editWeight = nullptr;
  TKuvoEdit* m_editHeight = nullptr;
  TKuvoEdit* m_editPayment = nullptr;
  TKuvoEdit* m_editPaymentVAT = nullptr;
  TKuvoEdit* m_editPaid = nullptr;
  TKuvoDateEdit* m_dateEditPaidDate = nullptr;
  TVisitPictures* m_pictures = nullptr;

  QPushButton* m_buttonDeleteVisit = nullptr;
  QPushButton* m_buttonShowChanges = nullptr;
  QPushButton* m_buttonUndo = nullptr;
  QPushButton* m_buttonCopyVisit = nullptr;
  QPushButton* m_buttonClose = nullptr;
  bool m_relayingOut = false;
};

// The editor in a scrolling area of the parent: the editor keeps a size
// at which its rows fit, and a smaller window scrolls it instead of
// squeezing its controls over each other.
QWidget* ScrollingVisitFrame(TVisitFrame* frame, QWidget* parent);

// The visit editor's VAT percentage ("ALV"): hundredths shown as a number in
// the user's locale without trailing zeros (2400 as "24", 2550 as "25,5").
// The fee and the paid amount are amount fields (AmountFieldText).
QString VisitAmountText(int hundredths);
