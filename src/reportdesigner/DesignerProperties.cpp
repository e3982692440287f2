/*
 * Builds the designer's property panel for the selected object, band or page, with one form row
 * per editable field. Show picks the object when its reference resolves, else the band, else the
 * page. Each Show* method starts with Clear, which replaces the scrolled content, and then adds
 * rows through the Add* helpers. Each editor's signal turns the new value into a change on a
 * TReportDefinition and passes it, with a caption and a key, to Edit, which hands it to the m_edit
 * callback. Because the changes find their object or band again by reference or path, the panel
 * should be shown again after an edit that shifts positions.
 */
#include "reportdesigner/DesignerProperties.h"

#include "foundation/Guarded.h"
#include "reportengine/ReportFonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds a key from an object reference: the band path's indexes joined by dots, then a slash and
// the object index. Example: path {0, 2} and index 3 give "0.2/3". Field keys add a suffix, so
// each field of each object gets its own key.
QString RefKey(const TObjectRef& ref) {
  QStringList parts;
  for (int index : ref.band) {
    parts.append(QString::number(index));
  }
  return parts.join(QLatin1Char('.')) + QLatin1Char('/') + QString::number(ref.index);
}

// Example: path {1, 0} gives "band 1.0"; band field keys add a suffix to this.
QString PathKey(const TBandPath& path) {
  QStringList parts;
  for (int index : path) {
    parts.append(QString::number(index));
  }
  return QStringLiteral("band ") + parts.join(QLatin1Char('.'));
}

// An invalid colour stands for no colour and shows as text without an icon. A valid one shows as a
// 28 by 14 swatch next to its #rrggbb name.
void PaintSwatch(QPushButton* button, const QColor& color) {
  if (!color.isValid()) {
    button->setText(DesignerTr("ei mitään"));
    button->setIcon(QIcon());
    return;
  }
  QPixmap swatch(28, 14);
  swatch.fill(color);
  button->setIcon(QIcon(swatch));
  button->setText(color.name());
}

}  // namespace

// The heading sits above a scroll area that takes all remaining height. Horizontal scrolling is
// off and the content resizes with the area, so the form rows fit the panel's width.
TDesignerProperties::TDesignerProperties(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  m_title = new QLabel(this);
  QFont bold = m_title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.1);
  m_title->setFont(bold);
  m_title->setWordWrap(true);
  layout->addWidget(m_title);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_scroll, 1);
  setMinimumWidth(300);
}

// Starts an empty form under the heading. Every Add* helper adds to m_form and parents its widgets
// to m_content, so Clear has to run before them.
void TDesignerProperties::Clear(const QString& heading) {
  m_title->setText(heading);
  // Reset because the memo it may point to is deleted with the old content below; InsertText and
  // FocusText test it for null.
  m_textEditor = nullptr;
  m_content = new QWidget;
  m_form = new QFormLayout(m_content);
  m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_form->setLabelAlignment(Qt::AlignRight);
  m_scroll->setWidget(m_content);  // deletes the previous editors
}

// A resolving object reference wins over the band path. An empty or unresolved path with no object
// shows the page.
void TDesignerProperties::Show(const TReportDefinition& definition, const TObjectRef& object,
                               const TBandPath& band) {
  if (const TReportObject* found = ObjectAt(definition, object)) {
    ShowObject(*found, object);
  } else if (const TReportBand* shown = band.empty() ? nullptr : BandAt(definition, band)) {
    ShowBand(*shown, band);
  } else {
    ShowPage(definition);
  }
}

// Inserts at the memo's cursor; the memo's textChanged then reports the result as an edit, as
// typing would. Answers false when the shown item has no text memo.
bool TDesignerProperties::InsertText(const QString& text) {
  if (m_textEditor == nullptr) {
    return false;
  }
  m_textEditor->insertPlainText(text);
  m_textEditor->setFocus();
  return true;
}

// Puts the cursor at the end of the text memo, or answers false when none is shown.
bool TDesignerProperties::FocusText() {
  if (m_textEditor == nullptr) {
    return false;
  }
  m_textEditor->setFocus();
  m_textEditor->moveCursor(QTextCursor::End);
  return true;
}

// Every editor reports through here, and edits are dropped while no m_edit callback is set. The
// change receives the definition to modify, which is why each change looks its target up again
// there instead of using the values shown.
void TDesignerProperties::Edit(const QString& text, const QString& key,
                               const std::function<void(TReportDefinition&)>& change) {
  if (m_edit) {
    m_edit(text, key, change);
  }
}

// The caption is escaped because the label renders the bold tags as rich text; a "<" in the
// caption would otherwise be read as markup.
void TDesignerProperties::AddHeading(const QString& text) {
  auto* label =
      new QLabel(QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"), m_content);
  label->setContentsMargins(0, 8, 0, 0);
  m_form->addRow(label);
}

// Notes take the palette's placeholder colour so that they read as hints, and they wrap because
// they are long.
void TDesignerProperties::AddNote(const QString& text) {
  auto* label = new QLabel(text, m_content);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  m_form->addRow(label);
}

// The box shows millimetres with one decimal while the model keeps whole units, kUnitsPerMm of
// them per millimetre. negative lets the value go down to -2000 mm; otherwise it stops at zero.
void TDesignerProperties::AddLength(const QString& label, int value, bool negative,
                                    const QString& key,
                                    std::function<void(TReportDefinition&, int)> set) {
  auto* box = new QDoubleSpinBox(m_content);
  box->setDecimals(1);
  box->setRange(negative ? -2000.0 : 0.0, 2000.0);
  box->setSingleStep(1.0);
  box->setSuffix(QStringLiteral(" mm"));
  box->setValue(value / static_cast<double>(kUnitsPerMm));
  // Without keyboard tracking, valueChanged comes when typing is finished or the arrows are used,
  // not on every digit, so a half-typed number is never reported. setValue ran before connect, so
  // the initial value reports nothing.
  box->setKeyboardTracking(false);
  connect(box, &QDoubleSpinBox::valueChanged, this, Guarded([this, label, key, set](double mm) {
            // Rounded to the nearest whole unit, so anything finer than one unit is lost.
            const int units = static_cast<int>(std::lround(mm * kUnitsPerMm));
            Edit(label, key, [set, units](TReportDefinition& d) { set(d, units); });
          }));
  m_form->addRow(label, box);
}

// Point sizes run from 1 to 96 in half-point steps, with the same tracking rule as lengths.
void TDesignerProperties::AddPoints(const QString& label, double value, const QString& key,
                                    std::function<void(TReportDefinition&, double)> set) {
  auto* box = new QDoubleSpinBox(m_content);
  box->setRange(1, 96);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(QStringLiteral(" pt"));
  box->setValue(value);
  box->setKeyboardTracking(false);
  connect(box, &QDoubleSpinBox::valueChanged, this, Guarded([this, label, key, set](double points) {
            Edit(label, key, [set, points](TReportDefinition& d) { set(d, points); });
          }));
  m_form->addRow(label, box);
}

void TDesignerProperties::AddLine(const QString& label, const QString& value, const QString& key,
                                  std::function<void(TReportDefinition&, const QString&)> set) {
  auto* edit = new QLineEdit(value, m_content);
  // textEdited fires only for user edits, so the initial value and any programmatic setText report
  // nothing. Each keystroke reports the whole line.
  connect(edit, &QLineEdit::textEdited, this, Guarded([this, label, key, set](const QString& text) {
            Edit(label, key, [set, text](TReportDefinition& d) { set(d, text); });
          }));
  m_form->addRow(label, edit);
}

// Returns the memo so that ShowObject can keep it as the target of InsertText and FocusText. Tab
// moves focus instead of inserting a tab, and the height fits six lines plus 12 pixels.
QPlainTextEdit* TDesignerProperties::AddMemo(
    const QString& label, const QString& value, const QString& key,
    std::function<void(TReportDefinition&, const QString&)> set) {
  auto* edit = new QPlainTextEdit(value, m_content);
  edit->setTabChangesFocus(true);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 6 + 12);
  // textChanged also fires for programmatic changes such as InsertText, so inserted variables
  // become edits too. The handler reads the whole text from the captured editor.
  connect(edit, &QPlainTextEdit::textChanged, this, Guarded([this, edit, label, key, set] {
            const QString text = edit->toPlainText();
            Edit(label, key, [set, text](TReportDefinition& d) { set(d, text); });
          }));
  m_form->addRow(label, edit);
  return edit;
}

void TDesignerProperties::AddCheck(const QString& label, bool value, const QString& key,
                                   std::function<void(TReportDefinition&, bool)> set) {
  // The check box carries the label itself, so the row has no separate label. The state is set
  // before connecting, so toggled reports only later changes.
  auto* box = new QCheckBox(label, m_content);
  box->setChecked(value);
  connect(box, &QCheckBox::toggled, this, Guarded([this, label, key, set](bool checked) {
            Edit(label, key, [set, checked](TReportDefinition& d) { set(d, checked); });
          }));
  m_form->addRow(box);
}

void TDesignerProperties::AddChoice(const QString& label, const QStringList& items, int index,
                                    const QString& key,
                                    std::function<void(TReportDefinition&, int)> set) {
  auto* box = new QComboBox(m_content);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(6);
  box->addItems(items);
  box->setCurrentIndex(index);
  // activated fires only when the user chooses, not for setCurrentIndex, and it reports the item
  // index. That index is what set receives, so the items must be listed in the order of the values
  // they stand for.
  connect(box, &QComboBox::activated, this, Guarded([this, label, key, set](int chosen) {
            Edit(label, key, [set, chosen](TReportDefinition& d) { set(d, chosen); });
          }));
  m_form->addRow(label, box);
}

// A swatch button opens the colour dialog. allowNone adds a second button that stores an invalid
// colour, meaning no colour.
void TDesignerProperties::AddColor(const QString& label, const QColor& value, bool allowNone,
                                   const QString& key,
                                   std::function<void(TReportDefinition&, const QColor&)> set) {
  auto* row = new QWidget(m_content);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* button = new QPushButton(row);
  PaintSwatch(button, value);
  layout->addWidget(button, 1);
  connect(button, &QPushButton::clicked, this, Guarded([this, button, label, key, set, value] {
            // The dialog starts at the colour captured when the row was built, or at white when
            // there was none. A cancelled dialog gives an invalid colour and changes nothing.
            const QColor chosen =
                QColorDialog::getColor(value.isValid() ? value : QColor(Qt::white), this, label);
            if (chosen.isValid()) {
              PaintSwatch(button, chosen);
              Edit(label, key, [set, chosen](TReportDefinition& d) { set(d, chosen); });
            }
          }));
  if (allowNone) {
    auto* none = new QPushButton(tr("Ei väriä"), row);
    layout->addWidget(none);
    connect(none, &QPushButton::clicked, this, Guarded([this, button, label, key, set] {
              PaintSwatch(button, QColor());
              Edit(label, key, [set](TReportDefinition& d) { set(d, QColor()); });
            }));
  }
  m_form->addRow(label, row);
}

// Rows for family, size and style of a text object's font, each with a key made from RefKey plus
// the field.
void TDesignerProperties::AddFont(const TReportFontSpec& font, const TObjectRef& ref) {
  const QString key = RefKey(ref);
  auto object = [ref](TReportDefinition& d) { return ObjectAt(d, ref); };
  // When the object uses a family that RegisterReportFonts did not return, it is put first so that
  // the combo can still show it.
  QStringList families = RegisterReportFonts();
  if (!families.contains(font.family)) {
    families.prepend(font.family);
  }
  auto* family = new QComboBox(m_content);
  family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  family->setMinimumContentsLength(6);
  family->setEditable(true);
  family->addItems(families);
  // Set before connecting, so showing the family reports no edit.
  family->setCurrentText(font.family);
  connect(
      family, &QComboBox::currentTextChanged, this,
      Guarded([this, key, object](const QString& name) {
        // The editable combo reports every typed character. A blank name is ignored, and any other
        // name is stored trimmed.
        if (!name.trimmed().isEmpty()) {
          Edit(tr("Fontti"), key + QStringLiteral(" font"),
               [object, name](TReportDefinition& d) { object(d)->font.family = name.trimmed(); });
        }
      }));
  m_form->addRow(tr("Fontti"), family);

  auto* size = new QDoubleSpinBox(m_content);
  // Font sizes run from 4 to 96 pt.
  size->setRange(4, 96);
  size->setDecimals(1);
  size->setSingleStep(0.5);
  size->setSuffix(QStringLiteral(" pt"));
  size->setValue(font.size);
  size->setKeyboardTracking(false);
  connect(size, &QDoubleSpinBox::valueChanged, this, Guarded([this, key, object](double points) {
            Edit(tr("Fonttikoko"), key + QStringLiteral(" size"),
                 [object, points](TReportDefinition& d) { object(d)->font.size = points; });
          }));
  m_form->addRow(tr("Koko"), size);

  auto* styles = new QWidget(m_content);
  auto* layout = new QGridLayout(styles);
  layout->setContentsMargins(0, 0, 0, 0);
  int cell = 0;
  // Each call adds one style check box to a two-column grid through the shared cell counter: bold
  // at row 0 column 0, italic at row 0 column 1, underline at row 1 column 0. member points to the
  // flag in TReportFontSpec that the box sets.
  const auto style = [&](const QString& text, bool value, bool TReportFontSpec::*member) {
    auto* box = new QCheckBox(text, styles);
    box->setChecked(value);
    layout->addWidget(box, cell / 2, cell % 2);
    ++cell;
    connect(box, &QCheckBox::toggled, this,
            Guarded([this, key, object, member, text](bool checked) {
              // The key includes the translated caption, so each style gets its own key.
              Edit(text, key + QStringLiteral(" ") + text,
                   [object, member, checked](TReportDefinition& d) {
                     object(d)->font.*member = checked;
                   });
            }));
  };
  style(tr("Lihavoitu"), font.bold, &TReportFontSpec::bold);
  style(tr("Kursiivi"), font.italic, &TReportFontSpec::italic);
  style(tr("Alleviivattu"), font.underline, &TReportFontSpec::underline);
  m_form->addRow(QString(), styles);
}

// Rows for the frame's sides, thickness and colour, under keys made from RefKey.
void TDesignerProperties::AddFrame(const TReportObject& object, const TObjectRef& ref) {
  const QString key = RefKey(ref);
  auto find = [ref](TReportDefinition& d) { return ObjectAt(d, ref); };
  auto* sides = new QWidget(m_content);
  auto* layout = new QGridLayout(sides);
  layout->setContentsMargins(0, 0, 0, 0);
  int cell = 0;
  // The side captions are plain texts that go through tr when the boxes are made.
  const struct {
    const char* text;
    int side;
  } choices[] = {{"Ylä", fsTop}, {"Ala", fsBottom}, {"Vasen", fsLeft}, {"Oikea", fsRight}};
  for (const auto& choice : choices) {
    auto* box = new QCheckBox(tr(choice.text), sides);
    // frameSides holds one bit per side, and a box is checked when its bit is set.
    box->setChecked((object.frameSides & choice.side) != 0);
    layout->addWidget(box, cell / 2, cell % 2);
    ++cell;
    const int side = choice.side;
    connect(box, &QCheckBox::toggled, this, Guarded([this, key, find, side](bool checked) {
              // The side's number goes into the key, so toggles of different sides get different
              // keys.
              Edit(tr("Kehys"), key + QStringLiteral(" frame") + QString::number(side),
                   [find, side, checked](TReportDefinition& d) {
                     TReportObject* target = find(d);
                     // Only this side's bit is set or cleared and the others stay: with top and
                     // left set, unchecking left leaves top.
                     target->frameSides =
                         checked ? (target->frameSides | side) : (target->frameSides & ~side);
                   });
            }));
  }
  m_form->addRow(tr("Kehys"), sides);
  AddLength(tr("Kehyksen paksuus"), object.frameWidth, false, key + QStringLiteral(" fw"),
            [find](TReportDefinition& d, int v) { find(d)->frameWidth = v; });
  // The frame colour may not be "none", unlike a background.
  AddColor(tr("Kehyksen väri"), object.frameColor, false, key + QStringLiteral(" fc"),
           [find](TReportDefinition& d, const QColor& c) { find(d)->frameColor = c; });
}

// Load and clear buttons for a picture object's image; both edits replace the image held in the
// definition.
void TDesignerProperties::AddPicture(const TObjectRef& ref) {
  auto find = [ref](TReportDefinition& d) { return ObjectAt(d, ref); };
  auto* row = new QWidget(m_content);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* load = new QPushButton(tr("Lataa kuva..."), row);
  auto* clear = new QPushButton(tr("Tyhjennä"), row);
  layout->addWidget(load);
  layout->addWidget(clear);
  connect(load, &QPushButton::clicked, this, Guarded([this, find] {
            // The filter lists every format QImageReader can read, such as "*.png", inside a
            // single "Kuvat (...)" entry.
            QStringList patterns;
            for (const QByteArray& format : QImageReader::supportedImageFormats()) {
              patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
            }
            const QString file = QFileDialog::getOpenFileName(this, tr("Lataa kuva"), QString(),
                                                              tr("Kuvat") + QStringLiteral(" (") +
                                                                  patterns.join(QLatin1Char(' ')) +
                                                                  QLatin1Char(')'));
            if (file.isEmpty()) {
              return;
            }
            // A file that cannot be read as an image is reported in the heading and changes
            // nothing; the next Clear replaces that message.
            const QImage image(file);
            if (image.isNull()) {
              m_title->setText(tr("Kuvaa ei voi lukea: %1").arg(file));
              return;
            }
            // The image is captured by value into the change. Both picture edits pass an empty
            // key, while the other fields pass one built from RefKey.
            Edit(tr("Lataa kuva"), QString(),
                 [find, image](TReportDefinition& d) { find(d)->picture = image; });
          }));
  connect(clear, &QPushButton::clicked, this, Guarded([this, find] {
            Edit(tr("Tyhjennä kuva"), QString(),
                 [find](TReportDefinition& d) { find(d)->picture = QImage(); });
          }));
  m_form->addRow(tr("Kuva"), row);
}

// Rows depend on the kind: text and barcode objects get a memo first, every kind gets name,
// position and size, and kind-specific groups follow. The heading is the kind's caption followed
// by the name when there is one.
void TDesignerProperties::ShowObject(const TReportObject& object, const TObjectRef& ref) {
  Clear(ObjectKindCaption(object.kind) +
        (object.name.isEmpty() ? QString() : QStringLiteral(" ") + object.name));
  const QString key = RefKey(ref);
  auto find = [ref](TReportDefinition& d) { return ObjectAt(d, ref); };
  const TReportObjectKind kind = object.kind;

  if (kind == okText || kind == okBarcode) {
    // Kept in m_textEditor so that InsertText and FocusText reach it; other kinds leave it null
    // from Clear.
    m_textEditor = AddMemo(
        kind == okText ? tr("Teksti") : tr("Tieto"), object.text, key + QStringLiteral(" text"),
        [find](TReportDefinition& d, const QString& text) { find(d)->text = text; });
    AddNote(
        tr("Hakasulkeissa oleva nimi, esimerkiksi [CompanyName], korvautuu "
           "tulostettaessa arvollaan. Muuttujan voi lisätä kaksoisnapsauttamalla "
           "sitä vasemmalla olevassa luettelossa."));
  }
  AddLine(tr("Nimi"), object.name, key + QStringLiteral(" name"),
          [find](TReportDefinition& d, const QString& name) { find(d)->name = name; });

  AddHeading(tr("Sijainti ja koko"));
  // Only a line may take a negative width or height; the lengths of other kinds stop at zero.
  const bool line = kind == okLine;
  AddLength(tr("Vasen reuna"), object.x, false, key + QStringLiteral(" x"),
            [find](TReportDefinition& d, int v) { find(d)->x = v; });
  AddLength(tr("Yläreuna"), object.y, false, key + QStringLiteral(" y"),
            [find](TReportDefinition& d, int v) { find(d)->y = v; });
  AddLength(tr("Leveys"), object.width, line, key + QStringLiteral(" w"),
            [find](TReportDefinition& d, int v) { find(d)->width = v; });
  AddLength(tr("Korkeus"), object.height, line, key + QStringLiteral(" h"),
            [find](TReportDefinition& d, int v) { find(d)->height = v; });

  if (kind == okText) {
    AddHeading(tr("Teksti"));
    AddFont(object.font, ref);
    // The chosen index is cast straight to THorzAlign, as the vertical choice is to TVertAlign, so
    // the items follow the order of the enum values.
    AddChoice(tr("Tasaus"), {tr("Vasen"), tr("Keskitetty"), tr("Oikea")}, object.align,
              key + QStringLiteral(" align"),
              [find](TReportDefinition& d, int v) { find(d)->align = static_cast<THorzAlign>(v); });
    AddChoice(tr("Pystytasaus"), {tr("Ylhäällä"), tr("Keskellä"), tr("Alhaalla")}, object.valign,
              key + QStringLiteral(" valign"), [find](TReportDefinition& d, int v) {
                find(d)->valign = static_cast<TVertAlign>(v);
              });
    AddColor(tr("Tekstin väri"), object.color, false, key + QStringLiteral(" color"),
             [find](TReportDefinition& d, const QColor& c) { find(d)->color = c; });
    AddCheck(tr("Rivitä pitkä teksti"), object.wordWrap, key + QStringLiteral(" wrap"),
             [find](TReportDefinition& d, bool v) { find(d)->wordWrap = v; });
    AddCheck(tr("Kasvaa tekstin mukaan"), object.grow, key + QStringLiteral(" grow"),
             [find](TReportDefinition& d, bool v) { find(d)->grow = v; });
    AddChoice(tr("Liian pitkä teksti"),
              {tr("Jatkuu laatikon yli"), tr("Katkaistaan laatikon reunaan"),
               tr("Pienennetään, sitten katkaistaan")},
              object.fit, key + QStringLiteral(" fit"),
              [find](TReportDefinition& d, int v) { find(d)->fit = static_cast<TTextFit>(v); });
    // Smallest point size for the fit choice that shrinks text, limited to 1 to 96 pt by
    // AddPoints.
    AddPoints(tr("Pienin koko"), object.minSize, key + QStringLiteral(" minsize"),
              [find](TReportDefinition& d, double v) { find(d)->minSize = v; });
    AddLength(tr("Sisämarginaali"), object.padding, false, key + QStringLiteral(" pad"),
              [find](TReportDefinition& d, int v) { find(d)->padding = v; });
  }
  if (kind == okBarcode) {
    AddHeading(tr("Viivakoodi"));
    AddCheck(tr("Numerot viivojen alle"), object.barcodeShowText, key + QStringLiteral(" showtext"),
             [find](TReportDefinition& d, bool v) { find(d)->barcodeShowText = v; });
    AddNote(
        tr("Code 128. Suomalaisen pankkiviivakoodin leveys on vähintään 105 mm ja "
           "korkeus 13 mm."));
  }
  if (kind == okPicture) {
    AddHeading(tr("Kuva"));
    AddPicture(ref);
    AddChoice(tr("Sovitus"),
              {tr("Sovita mittasuhteet säilyttäen"), tr("Venytä"), tr("Alkuperäinen koko")},
              object.scale, key + QStringLiteral(" scale"), [find](TReportDefinition& d, int v) {
                find(d)->scale = static_cast<TPictureScale>(v);
              });
    AddNote(tr("Ohjelma voi vaihtaa kuvan tulostettaessa kuvan nimen perusteella."));
  }
  if (kind == okLine || kind == okRectangle) {
    AddHeading(kind == okLine ? tr("Viiva") : tr("Suorakulmio"));
    AddLength(tr("Viivan paksuus"), object.lineWidth, false, key + QStringLiteral(" lw"),
              [find](TReportDefinition& d, int v) { find(d)->lineWidth = v; });
    // For lines and rectangles the color field is the line colour; for text it is the text colour.
    AddColor(tr("Viivan väri"), object.color, false, key + QStringLiteral(" color"),
             [find](TReportDefinition& d, const QColor& c) { find(d)->color = c; });
  }
  // Every kind but a line gets a background colour, which may be "none".
  if (kind != okLine) {
    AddColor(tr("Taustaväri"), object.background, true, key + QStringLiteral(" bg"),
             [find](TReportDefinition& d, const QColor& c) { find(d)->background = c; });
  }
  // Only text, picture and barcode objects get frame rows.
  if (kind == okText || kind == okPicture || kind == okBarcode) {
    AddHeading(tr("Kehys"));
    AddFrame(object, ref);
  }
  if (kind != okLine) {
    AddCheck(tr("Venyy kaistan alareunaan"), object.stretch, key + QStringLiteral(" stretch"),
             [find](TReportDefinition& d, bool v) { find(d)->stretch = v; });
  }
}

void TDesignerProperties::ShowBand(const TReportBand& band, const TBandPath& path) {
  // m_datasetCaption is called directly here, so it has to be set before a band is shown.
  Clear(tr("Kaista: %1").arg(BandCaption(band, m_datasetCaption(band.dataset))));
  const QString key = PathKey(path);
  // Looks the band up by path in the definition each change receives.
  auto find = [path](TReportDefinition& d) { return BandAt(d, path); };
  AddLine(tr("Nimi"), band.name, key + QStringLiteral(" name"),
          [find](TReportDefinition& d, const QString& name) { find(d)->name = name; });
  AddLength(tr("Korkeus"), band.height, false, key + QStringLiteral(" height"),
            [find](TReportDefinition& d, int v) { find(d)->height = v; });
  if (band.type == btData) {
    auto* datasets = new QComboBox(m_content);
    datasets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    datasets->setMinimumContentsLength(6);
    datasets->setEditable(true);
    // The empty first item stands for no dataset: the band prints once.
    datasets->addItem(QString());
    for (const QString& name : m_datasets) {
      // Items show the caption and keep the dataset's name as data.
      datasets->addItem(m_datasetCaption(name), name);
    }
    // A known dataset shows its caption, any other name (a template made
    // for another program) itself.
    const int known = datasets->findData(band.dataset);
    if (known >= 0) {
      datasets->setCurrentIndex(known);
    } else {
      datasets->setCurrentText(band.dataset);
    }
    datasets->setToolTip(
        tr("Tietojoukko, jonka jokaiselle riville kaista tulostuu. "
           "Tyhjä: kaista tulostuu kerran."));
    connect(datasets, &QComboBox::currentTextChanged, this,
            Guarded([this, key, find, datasets](const QString& text) {
              // An item past the empty one stores its dataset name; the empty item, or typed text
              // matching no caption, is stored trimmed. Example: choosing a caption stores that
              // dataset's name, while typing " sales " stores "sales".
              const int index = datasets->findText(text, Qt::MatchExactly);
              const QString name =
                  index > 0 ? datasets->itemData(index).toString() : text.trimmed();
              Edit(tr("Tietojoukko"), key + QStringLiteral(" dataset"),
                   [find, name](TReportDefinition& d) { find(d)->dataset = name; });
            }));
    m_form->addRow(tr("Tietojoukko"), datasets);
    // Keeping a row together with its child rows is offered only for data bands.
    AddCheck(tr("Pidä rivi ja sen alarivit samalla sivulla"), band.keepTogether,
             key + QStringLiteral(" together"),
             [find](TReportDefinition& d, bool v) { find(d)->keepTogether = v; });
  }
  AddCheck(tr("Samalle sivulle seuraavan kaistan kanssa"), band.keepWithNext,
           key + QStringLiteral(" next"),
           [find](TReportDefinition& d, bool v) { find(d)->keepWithNext = v; });
  AddCheck(tr("Saa jakautua kahdelle sivulle"), band.allowSplit, key + QStringLiteral(" split"),
           [find](TReportDefinition& d, bool v) { find(d)->allowSplit = v; });
  if (band.type == btHeader) {
    // Repeating on every page is offered only for header bands.
    AddCheck(tr("Toista jokaisen sivun alussa"), band.repeatOnEveryPage,
             key + QStringLiteral(" repeat"),
             [find](TReportDefinition& d, bool v) { find(d)->repeatOnEveryPage = v; });
  }
  if (band.type == btPageHeader || band.type == btPageFooter) {
    // Only page headers and page footers can be left off the first page.
    AddCheck(tr("Tulosta myös ensimmäiselle sivulle"), band.printOnFirstPage,
             key + QStringLiteral(" first"),
             [find](TReportDefinition& d, bool v) { find(d)->printOnFirstPage = v; });
  }
  if (band.type != btPageHeader && band.type != btPageFooter) {
    // Every band except the page header and page footer can start a new page.
    AddCheck(tr("Aloita uudelta sivulta"), band.startNewPage, key + QStringLiteral(" new"),
             [find](TReportDefinition& d, bool v) { find(d)->startNewPage = v; });
  }
  AddNote(tr("Korkeutta voi muuttaa myös vetämällä kaistan alareunasta."));
}

// Rows for the report title, paper, orientation and margins. The keys are fixed words because a
// definition has one page.
void TDesignerProperties::ShowPage(const TReportDefinition& definition) {
  Clear(tr("Sivu"));
  const TReportPage& page = definition.page;
  AddLine(tr("Raportin otsikko"), definition.title, QStringLiteral("title"),
          [](TReportDefinition& d, const QString& title) { d.title = title; });
  const QStringList papers{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"),
                           QStringLiteral("Letter")};
  // A paper name not in the list has index -1 and shows as the first item, A4.
  AddChoice(tr("Paperi"), papers, std::max(0, static_cast<int>(papers.indexOf(page.paper))),
            QStringLiteral("paper"), [papers](TReportDefinition& d, int index) {
              QSize size;
              d.page.paper = papers[index];
              // PaperSize fills size only when it answers true; otherwise the paper name changes
              // but the stored width and height stay.
              if (PaperSize(d.page.paper, size)) {
                d.page.paperWidth = size.width();
                d.page.paperHeight = size.height();
              }
            });
  AddChoice(tr("Suunta"), {tr("Pysty"), tr("Vaaka")}, page.landscape ? 1 : 0,
            QStringLiteral("orientation"),
            [](TReportDefinition& d, int index) { d.page.landscape = index == 1; });
  AddHeading(tr("Marginaalit"));
  AddLength(tr("Vasen"), page.marginLeft, false, QStringLiteral("ml"),
            [](TReportDefinition& d, int v) { d.page.marginLeft = v; });
  AddLength(tr("Ylä"), page.marginTop, false, QStringLiteral("mt"),
            [](TReportDefinition& d, int v) { d.page.marginTop = v; });
  AddLength(tr("Oikea"), page.marginRight, false, QStringLiteral("mr"),
            [](TReportDefinition& d, int v) { d.page.marginRight = v; });
  AddLength(tr("Ala"), page.marginBottom, false, QStringLiteral("mb"),
            [](TReportDefinition& d, int v) { d.page.marginBottom = v; });
  AddNote(
      tr("Valitse objekti tai kaista napsauttamalla sitä, niin sen ominaisuudet "
         "näkyvät tässä."));
}
