#pragma once

#include <QWidget>

#include <functional>

namespace brevilox {

// Stands in for a widget that is costly to build and may never be seen: builds it with the factory
// the first time this widget is shown, and keeps it from then on.
class DeferredWidget final : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;

    explicit DeferredWidget(Factory factory, QWidget *parent = nullptr);

    // The built widget, or nothing before the first show.
    QWidget *content() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Factory m_factory;
    QWidget *m_content = nullptr; // child
};

} // namespace brevilox
