#pragma once

#include "reportdesigner/DesignerModel.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

#include <functional>
#include <vector>

class TDesignerScene;

// The page, its bands and objects as the designer draws them, in model
// units. The items are views of the definition only: every change the user
// makes with the mouse is reported through the scene's callbacks, turned
// into a command on the definition, and the scene is built anew from it.

class TDesignBandItem : public QGraphicsItem {
public:
  TDesignBandItem(TDesignerScene& scene, const TDesignBand& layout, const TReportBand& band,
                  int left, int width);

  const TBandPath& Path() const { return m_layout.path; }
  const TDesignBand& Layout() const { return m_layout; }
  QRectF BandRect() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
  bool NearBottom(const QPointF& point) const;

  TDesignerScene& m_scene;
  TDesignBand m_layout;
  const TReportBand& m_band;
  int m_left;
  int m_width;
  bool m_resizing = false;
  int m_height;
};

class TDesignObjectItem : public QGraphicsItem {
public:
  TDesignObjectItem(TDesignerScene& scene, const TObjectRef& ref, const TReportObject& object,
                    const QPointF& bandOrigin);

  const TObjectRef& Ref() const { return m_ref; }
  const TReportObject& Object() const { return m_object; }
  const QPointF& BandOrigin() const { return m_bandOrigin; }
  // The object's box in scene coordinates, as now shown.
  QRectF SceneBox() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
  std::vector<QPointF> HandlePoints() const;
  int HandleAt(const QPointF& point) const;
  void PaintText(QPainter* painter, const QRectF& box) const;
  void PaintBarcode(QPainter* painter, const QRectF& box) const;

  TDesignerScene& m_scene;
  TObjectRef m_ref;
  const TReportObject& m_object;
  QPointF m_bandOrigin;
  // The shape relative to the item's position: a box, or a line's vector.
  QRectF m_rect;
  int m_handle = -1;
};

class TDesignerScene : public QGraphicsScene {
public:
  // A moved object: where its top left corner now is, in scene units.
  struct TMove {
    TObjectRef ref;
    QPointF position;
  };

  std::function<void(const std::vector<TMove>&)> onMoved;
  // An object's new box (for a line: start point and vector) in scene units.
  std::function<void(const TObjectRef&, const QRectF&)> onResized;
  std::function<void(const TBandPath&, int height)> onBandResized;
  std::function<void(const TObjectRef&)> onDoubleClicked;

  explicit TDesignerScene(QObject* parent = nullptr);
  ~TDesignerScene() override;

  // Runs a callback after the current event: the callbacks rebuild the
  // scene, which must not happen inside an item's own event handler.
  void Post(std::function<void()> callback);

  // Builds all items anew from the definition, selecting the given objects
  // (or else the band). The definition must outlive the items.
  void Build(const TReportDefinition& definition, const std::vector<TObjectRef>& selected,
             const TBandPath& selectedBand);

  std::vector<TObjectRef> SelectedObjects() const;
  // The selected band, or the band of the first selected object.
  TBandPath SelectedBand() const;
  const std::vector<TDesignBand>& Bands() const { return m_bands; }
  // The band whose area holds the scene height y; empty when none.
  TBandPath BandAtY(double y) const;
  // The band's top left corner in scene units.
  QPointF BandOrigin(const TBandPath& path) const;

  TDesignObjectItem* ItemFor(const TObjectRef& ref) const;

  // What the band tags call the datasets.
  void SetDatasetCaption(TDatasetCaption caption) { m_datasetCaption = std::move(caption); }
  QString DatasetCaption(const QString& name) const { return m_datasetCaption(name); }
  int Grid() const { return m_grid; }
  void SetGrid(int grid) { m_grid = grid; }
  // Scene units per screen pixel, for handle sizes.
  double UnitsPerPixel() const { return m_unitsPerPixel; }
  void SetUnitsPerPixel(double units) { m_unitsPerPixel = units; }
  bool ShowGrid() const { return m_showGrid; }
  void SetShowGrid(bool show) {
    m_showGrid = show;
    update();
  }

protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
  const TReportDefinition* m_definition = nullptr;
  std::vector<TDesignBand> m_bands;
  std::vector<TDesignObjectItem*> m_objects;
  std::vector<std::pair<TDesignObjectItem*, QPointF>> m_pressed;
  int m_pageHeight = 0;
  int m_grid = 10;
  TDatasetCaption m_datasetCaption = DatasetNameAsCaption;
  double m_unitsPerPixel = 1.0;
  bool m_showGrid = true;
};
