/*
 * Adapts the social service's people search to the search screen's answer type: a failed result
 * passes on its error, a good one its list with an empty error text.
 */
#include "social_user_search.h"

#include "community_controllers.h"
#include "core/social/sorvane_social_service.h"

namespace sorvane {

SocialUserSearch& SocialUserSearch::instance() {
    static SocialUserSearch search;
    return search;
}

QCoro::Task<SearchAnswer<QJsonObject>> SocialUserSearch::searchUsers(QString query) {
    const SocialResult<QList<QJsonObject>> found = co_await communitySocial().searchUsers(std::move(query));
    if (!found.ok()) co_return SearchAnswer<QJsonObject>::failure(found.error);
    co_return SearchAnswer<QJsonObject>{*found.value, QString()};
}

}  // namespace sorvane
