#pragma once
// The document-mask field: takes letters, digits, ",", "(", "&" and
// backspace; every key passes while Ctrl is held; letters show in upper case.
#include <QLineEdit>

namespace zz {

class MaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit MaskEdit(QWidget* parent = nullptr);

    static bool Accepts(QChar ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ToUpper();
};

}  // namespace zz
