#pragma once

#include "model/project/Mode.h"
#include "voicelab/models/VoiceSampleInputModel.h"
#include "workspace/VoiceSampleAddFailure.h"

#include <QObject>
#include <functional>
#include <optional>

namespace scrivet {

// The add-sample sheet: a title, a kind of writing and the input card's text,
// handed to `add` as they stand; a refusal's sentence stays until the next
// press. Main thread only.
class VoiceLabAddSampleModel final : public QObject {
    Q_OBJECT

public:
    using Add = std::function<std::optional<VoiceSampleAddFailure>(const QString &text, const QString &title,
                                                                   std::optional<Mode> mode,
                                                                   const std::optional<QString> &sourceFilename)>;

    static constexpr qsizetype minimumCharCount = 40;
    static constexpr qsizetype maximumCharCount = 20000;

    VoiceLabAddSampleModel(std::optional<Mode> initialMode, Add add, QObject *parent = nullptr);

    VoiceSampleInputModel &input() { return m_input; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const std::optional<Mode> &mode() const { return m_mode; }
    void setMode(std::optional<Mode> mode);
    const std::optional<QString> &refusal() const { return m_refusal; }

    // The trimmed title, else the file's name without its extension, else
    // "Untitled sample".
    QString sentTitle() const;
    bool canAdd() const;
    // True when the sample was added (the host closes the sheet).
    bool add();

    // The picker's choices in order: "Not sure" first; ambiguous is not offered.
    static const QList<std::optional<Mode>> &modeChoices();

signals:
    void changed();

private:
    Add m_add;
    VoiceSampleInputModel m_input;
    QString m_title;
    std::optional<Mode> m_mode;
    std::optional<QString> m_refusal;
};

} // namespace scrivet
