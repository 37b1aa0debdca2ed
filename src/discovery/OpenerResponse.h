#pragma once

#include "model/project/AddresseeShape.h"
#include "model/project/FormClassifier.h"
#include "model/project/LengthClass.h"
#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/WritingType.h"

#include <QString>
#include <optional>
#include <set>

namespace scrivet {

// Everything read from the door's reply: the opener as last emitted and the
// classification (its starting values where none was read).
struct OpenerResponse {
    QString openerText;
    std::optional<FormClassifier> detectedFormClassifier;
    std::optional<QString> promptAnchor;
    std::optional<QString> topicalReflection;
    std::optional<WritingType> detectedWritingType;
    std::optional<Mode> detectedMode;
    std::set<Modifier> detectedModifiers;
    bool doorHypothesisFlag = true;
    std::optional<LengthClass> detectedLengthClass;
    std::optional<AddresseeShape> detectedAddresseeShape;
    std::optional<QString> addresseeDescriptor;
    std::optional<QString> objectiveGuess;

    friend bool operator==(const OpenerResponse &, const OpenerResponse &) = default;
};

} // namespace scrivet
