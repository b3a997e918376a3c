#pragma once
// The document-mask field: of the printable characters it takes letters,
// digits, ",", "(" and "&"; editing keys (Backspace, Delete, arrows) always
// work; every key passes while Ctrl is held; letters show in upper case.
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
