#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TPractice;

// The fields of the settings page, each tied to the setting it shows.
//
// Fill sets every field from its store (each time the page is shown).
// A field is stored when the user finishes editing it: an edit on Enter or
// when it loses the focus, a multi-line field when it loses the focus, a
// drop-down list when the user picks an entry. Only what the user changed
// since the field was filled (or last stored) is written, so showing the
// page writes nothing. StorePending writes the fields changed but not yet
// stored (the page is left with the mouse on a control that takes no focus,
// or the window closes).
//
// A storing failure (a text that is not a whole number where one is
// required, a store that cannot write) is shown in the error box "Virhe"
// and the field stays changed, so the next attempt tries again.
class TSettingFields : public QObject {
  Q_OBJECT

public:
  // Reads the stored value as the text to show.
  using TReadText = std::function<QString()>;
  // Stores the text the user left in the field; answers the text the field
  // shows afterwards (what was stored), or a null text to keep the field as
  // it is. Raises to refuse the text.
  using TWriteText = std::function<QString(const QString& text)>;
  using TReadIndex = std::function<int()>;
  using TWriteIndex = std::function<void(int index)>;

  explicit TSettingFields(QObject* parent = nullptr);

  void AddEdit(QLineEdit* edit, TReadText read, TWriteText write);
  void AddMemo(QPlainTextEdit* memo, TReadText read, TWriteText write);
  // A drop-down list storing the index of the chosen entry.
  void AddChoice(QComboBox* combo, TReadIndex read, TWriteIndex write);
  // An editable drop-down storing its text, typed or chosen.
  void AddEditableChoice(QComboBox* combo, TReadText read, TWriteText write);

  void Fill();
  void StorePending();
  // True once Fill has run (the page's settings-loaded flag).
  bool Loaded() const { return m_loaded; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TField {
    QObject* control;
    std::function<void()> fill;
    std::function<bool()> pending;
    std::function<void()> store;
  };
  void Store(const TField& field);
  const TField* FieldOf(QObject* control) const;

  std::vector<TField> m_fields;
  // Set once the fields have been filled the first time: the drop-down
  // lists store nothing before (filling them must not write).
  bool m_loaded = false;
  bool m_filling = false;
  bool m_storing = false;
};

// Ties fields to the keys of the two stores of the practice: the
// practice settings in the database and this machine's settings file.
class TSettingBinder {
public:
  TSettingBinder(TPractice& practice, TSettingFields& fields)
      : m_practice(practice), m_fields(fields) {}

  // Texts of the database store, default empty; multi-line texts keep
  // their line breaks.
  void DatabaseText(QLineEdit* edit, QLatin1String key);
  void DatabaseText(QPlainTextEdit* memo, QLatin1String key);
  // A whole number of the database store, shown in decimal; a text that is
  // no whole number is stored as the fallback, which the field then shows.
  void DatabaseNumber(QLineEdit* edit, QLatin1String key, int defaultValue);
  // An entry index of the database store.
  void DatabaseChoice(QComboBox* combo, QLatin1String key, int defaultValue);
  // Texts and entry indexes of the machine's settings file.
  void LocalText(QLineEdit* edit, QLatin1String key);
  void LocalChoice(QComboBox* combo, QLatin1String key, int defaultValue);

  TPractice& Practice() const { return m_practice; }
  TSettingFields& Fields() const { return m_fields; }

private:
  TPractice& m_practice;
  TSettingFields& m_fields;
};

// The conversions of the settings page's number fields.
namespace SettingText {
// The text as a whole number (blanks around it allowed). Raises
// "rsnotawholenumber" when it is none.
int WholeNumber(const QString& text);
// The text as a whole number, or the fallback when it is none.
int WholeNumberOr(const QString& text, int fallback);
// A decimal number in the user's number format times 100, rounded to the
// nearest integer; 0 when the text cannot be read ("9,5" -> 950, "4,90" ->
// 490, "0,53" -> 53).
int DecimalToHundredthsRounded(const QString& text);
}  // namespace SettingText
