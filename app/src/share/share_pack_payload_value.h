#pragma once
// A SharePackPayload as a QML value, so the detail screen can hand its
// latest snapshot to an open share sheet through a plain binding.
#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <utility>

#include "storypack/share_pack_payload.h"

namespace vibeloom::app {

class SharePackPayloadValue {
    Q_GADGET
    QML_VALUE_TYPE(sharePackPayload)

  public:
    SharePackPayloadValue() = default;
    explicit SharePackPayloadValue(SharePackPayload payload) : payload_(std::move(payload)) {}

    const SharePackPayload& payload() const { return payload_; }

  private:
    SharePackPayload payload_;
};

}  // namespace vibeloom::app
