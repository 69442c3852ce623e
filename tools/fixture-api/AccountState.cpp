/*
 * Builds the server's account state from a generated account, starting each loved song at a rating
 * of 1 under its catalog key.
 */
#include "tools/fixture-api/AccountState.h"

namespace qf::fixture {

AccountState::AccountState(DemoAccount generated, std::string origin)
    : account(std::move(generated)), json(account, origin), search(account), origin(std::move(origin)),
      generatedPlaylists(account.libraryPlaylists.size())
{
    for (const auto song : account.lovedSongs) {
        ratings.emplace("songs/" + account.songs[song].id, 1);
    }
}

} // namespace qf::fixture
