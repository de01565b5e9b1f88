#pragma once

#include "core/search/search_backend.h"

namespace sorvane {

// The search screen's product-user row over the social service's people search.
class SocialUserSearch final : public SorvaneUserSearchService {
public:
    static SocialUserSearch& instance();
    QCoro::Task<SearchAnswer<QJsonObject>> searchUsers(QString query) override;
};

}  // namespace sorvane
