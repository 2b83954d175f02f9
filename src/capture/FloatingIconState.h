#pragma once

#include <QObject>

namespace brevilox {

// What the floating icon's drawing observes: whether the pointer hovers over the icon.
class FloatingIconState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY isHoveringChanged)
public:
    explicit FloatingIconState(QObject *parent = nullptr) : QObject(parent) {}

    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering)
    {
        if (hovering == m_isHovering) {
            return;
        }
        m_isHovering = hovering;
        emit isHoveringChanged(hovering);
    }

signals:
    void isHoveringChanged(bool isHovering);

private:
    bool m_isHovering = false;
};

} // namespace brevilox
