#pragma once

// Types that several test programs pass through QTest data tables, declared
// once here so no two tests declare the same one.

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(scrivet::VoiceAxis)
Q_DECLARE_METATYPE(std::optional<scrivet::Mode>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
