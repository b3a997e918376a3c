#pragma once
// The status bar's two owner-drawn panels: panel 0 (150 pixels) with the
// start time, panel 1 with the database and, below it, "Stan: " and the
// worker's status text. Tahoma 8 bold navy, centred, wrapped at words;
// the two characters backslash and n make a line break.
#include <QString>
#include <QWidget>
#include <functional>

namespace zz {

class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 37;
    static constexpr int kPanel0Width = 150;

    explicit TStatusPanels(QWidget* parent = nullptr);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const { return panels_[panel]; }
    // Where the status text is read whenever the panel is drawn: the text
    // other threads store, so what is drawn is never older than what is
    // stored. Call StatusTextChanged to redraw.
    void SetStatusSource(std::function<QString()> source);
    void StatusTextChanged();

    // The text as it is drawn into the panel, line breaks resolved.
    QString DrawText(int panel) const;
    QRect PanelRect(int panel) const;
    static QFont PanelFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString panels_[2];
    std::function<QString()> statusSource_;
};

}  // namespace zz
