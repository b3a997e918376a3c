#pragma once
// TMyComb: a combo box that acts as a button while it has no items. Opening
// its empty list fires OnButtonClick instead; once its list has been opened
// with items it turns into an ordinary combo box for good (Zwykly).
#include <QComboBox>

namespace zz {

class TMyComb : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool Zwykly READ Zwykly WRITE SetZwykly)

public:
    explicit TMyComb(QWidget* parent = nullptr);

    bool Zwykly() const { return zwykly_; }
    void SetZwykly(bool value) { zwykly_ = value; }

    void showPopup() override;

signals:
    void OnButtonClick();

private:
    bool zwykly_ = false;
};

}  // namespace zz
