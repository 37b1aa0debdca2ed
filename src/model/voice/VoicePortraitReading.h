/*
 * Declares the portrait as a tree of plain values, with signature moves and a brief nested inside
 * it, where each level converts itself to and from JSON and decode and encode handle the bytes for
 * the whole tree.
 */
#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The written voice portrait: the model's reading of how the writer sounds,
// and the voice brief that travels with the mentor's drafting and advice.
struct VoicePortraitReading {
    // fromJson fills this by position, so a change in member order has to be made there too.
    struct SignatureMove {
        QString name;
        QString description;
        QString example;

        friend bool operator==(const SignatureMove &, const SignatureMove &) = default;
        Json toJson() const;
        static SignatureMove fromJson(const QJsonValue &value);
    };

    struct ModeNotes {
        // Free text, not the Mode enum.
        QString mode;
        QString notes;

        friend bool operator==(const ModeNotes &, const ModeNotes &) = default;
        Json toJson() const;
        static ModeNotes fromJson(const QJsonValue &value);
    };

    struct Brief {
        QString summary;
        QString diction;
        QString rhythm;
        QString figurative;
        QString stance;
        QString address;
        QStringList dos;
        QStringList donts;
        // A list and not a map, so order is kept and the same mode may appear twice.
        std::vector<ModeNotes> byMode;
        QStringList exemplars;

        friend bool operator==(const Brief &, const Brief &) = default;
        Json toJson() const;
        static Brief fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 1;
    QDateTime generatedAt;
    QString materialFingerprint;
    QString headline;
    QStringList portrait;
    std::vector<SignatureMove> signatureMoves;
    QStringList avoids;
    QString reach;
    Brief brief;

    // Compares every member, generatedAt included: two portraits with the same wording but
    // different dates are unequal.
    friend bool operator==(const VoicePortraitReading &, const VoicePortraitReading &) = default;

    // Every key is required when read.
    Json toJson() const;
    static VoicePortraitReading fromJson(const QJsonValue &value);
    static std::optional<VoicePortraitReading> decode(const QByteArray &bytes);
    // Empty when json::tryEncode yields no bytes, so check before storing.
    std::optional<QByteArray> encode() const;
};

} // namespace scrivet
