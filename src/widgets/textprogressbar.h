#pragma once

#include <QProgressBar>

// A progress bar that shows a caption of its own instead of a percentage. Assistive technology
// reads the caption as the bar's description, as it only reports the number otherwise, unless a
// detail is set: that is the tooltip and the description then.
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
        if (m_detail.isEmpty())
            setAccessibleDescription(text);
        update();
    }
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail)
    {
        m_detail = detail;
        setToolTip(detail);
        setAccessibleDescription(detail.isEmpty() ? m_text : detail);
    }

private:
    QString m_text;
    QString m_detail;
};
