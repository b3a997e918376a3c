#pragma once
// The log page: one text row per log row, coloured by its kind letter, no
// title row, no grid, no selection; a wheel notch scrolls two lines.
#include <QTableView>

#include "gui/mainwindow/LogModel.h"

namespace zz {

class TLogView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;
    static inline const QColor kBackground{231, 231, 229};

    explicit TLogView(QWidget* parent = nullptr);
    TLogModel* LogModel() const { return model_; }

    // Takes over new rows; with scroll, moves one page down per new row,
    // as far as the end.
    void RowsAdded(bool scroll);

signals:
    void widthChanged(int width);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TLogModel* model_;
};

}  // namespace zz
