#include "panel/PanelHeader.h"

#include "capture/LogoView.h"
#include "core/i18n/Localization.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace brevilox {
namespace {

// A one-line label that gives up width first and ends in an ellipsis when cut.
class ElidingLabel final : public QLabel {
public:
    explicit ElidingLabel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF area = contentsRect();
        const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
};

} // namespace

PanelHeader::PanelHeader(PanelViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_title(new QLabel(this)), m_source(new ElidingLabel(this)),
      m_close(new PanelIconButton(QStringLiteral("ic_xmark"), QSizeF(14, 14), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->setSpacing(8);

    layout->addWidget(new LogoView(20, this), 0, Qt::AlignVCenter);
    // The product name comes from the tables too, so it follows the language like every text.
    m_title->setText(localized(QStringLiteral("Brevilox")));
    styleText(m_title, 14, QFont::DemiBold, BXColor::textPrimary());
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    // Secondary, yet to be read: the grey token is too faint for text (2.3:1), this one is 10:1.
    styleText(m_source, 12, QFont::Normal, BXColor::textSecondary());
    layout->addWidget(m_source, 1, Qt::AlignVCenter);
    // The flexible gap before the close button: at least the layout's spacing of 8.
    layout->addStretch(0);

    m_close->setPadding(QMarginsF(4, 4, 4, 4));
    m_close->setTint(panelColor(BXColor::textSecondary()));
    m_close->setToolTip(localized(QStringLiteral("mac.panel.close")));
    m_close->setAccessibleName(m_close->toolTip());
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_viewModel.closePanel(); });
    layout->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(&m_viewModel, &PanelViewModel::capturedChanged, this, &PanelHeader::refresh);
    refresh();
}

std::optional<QString> PanelHeader::sourceLine(const std::optional<CapturedText> &captured)
{
    if (!captured) {
        return std::nullopt;
    }
    if (captured->source == CapturedText::Source::Clipboard) {
        return localized(QStringLiteral("mac.panel.source.clipboard"));
    }
    if (!captured->appName) {
        return std::nullopt;
    }
    return localizedFormat(QStringLiteral("mac.panel.source.app"), *captured->appName);
}

QString PanelHeader::titleText() const
{
    return m_title->text();
}

QString PanelHeader::sourceText() const
{
    return m_source->text();
}

void PanelHeader::refresh()
{
    const std::optional<QString> line = sourceLine(m_viewModel.captured());
    m_source->setText(line.value_or(QString()));
    // Without a line the stretch still pushes the close button to the trailing edge.
    m_source->setVisible(line.has_value());
}

} // namespace brevilox
