#include "shell/settings/DeferredWidget.h"

#include <QVBoxLayout>

namespace brevilox {

DeferredWidget::DeferredWidget(Factory factory, QWidget *parent) : QWidget(parent), m_factory(std::move(factory))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void DeferredWidget::showEvent(QShowEvent *event)
{
    if (!m_content && m_factory) {
        m_content = m_factory();
        if (m_content) {
            layout()->addWidget(m_content);
            // Children are shown before the show event; one added now must be shown by hand.
            m_content->show();
        }
    }
    QWidget::showEvent(event);
}

} // namespace brevilox
