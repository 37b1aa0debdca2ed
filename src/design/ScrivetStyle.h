#pragma once

#include <QProxyStyle>

namespace scrivet {

// The application's look for what Qt draws itself: one thin scroll
// indicator in faint ink without arrows or track, tool tips on the paper
// surface with a hairline edge, and the design system's focus ring in place
// of dotted focus rectangles, shown only once the keyboard moved the focus.
class ScrivetStyle final : public QProxyStyle {
    Q_OBJECT

public:
    ScrivetStyle();

    // Makes this the application's style (once).
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;
};

} // namespace scrivet
