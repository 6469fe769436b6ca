#pragma once

#include <QProgressBar>

// A progress bar that shows a caption of its own instead of a percentage. Assistive technology
// reads the caption as the bar's description, as it only reports the number otherwise.
class TextProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit TextProgressBar(QWidget *parent = nullptr) : QProgressBar(parent)
    {
        setRange(0, 100);
        setValue(0);
        setTextVisible(true);
        setAlignment(Qt::AlignCenter);
    }

    QString text() const override { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleDescription(text);
        update();
    }

private:
    QString m_text;
};
