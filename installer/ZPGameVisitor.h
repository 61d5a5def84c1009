#pragma once

#include "utility/http/CHttpClient.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/thread/ThreadBase.h"

#include <functional>
#include <string>
#include <vector>

// A game as the API server describes it.
struct FetchedGame {
    std::wstring downloadUrl;
    std::wstring packageName;
    std::wstring gameName;
    std::wstring iconUrl;
};

// The game-specific step at the end of a normal installation: records the
// channel ids for the assistant and, for an installer built for one game,
// fetches that game and adds it to the assistant's "gamelist.xml".
class ZPGameVisitor : public utility::IHttpClientSink {
public:
    using Finish = std::function<void(bool gamePage)>;

    ZPGameVisitor() = default;
    ~ZPGameVisitor() override;

    // Calls finish exactly once: at once when there is no game to fetch
    // (answering false), otherwise from the worker.
    bool gameStep(const std::wstring& installFolder, const Finish& finish);
    void start(const std::wstring& gameId);
    void stop();

    void onError(int code, int systemError) override;
    bool onResponse(int contentLength, int statusCode) override;
    bool onData(const char* data, int size) override;
    void onComplete() override {}

    // The game id carried in an installer's file name ("name_1.0.13.52013.exe"
    // gives "52013"); empty when there is none.
    static std::wstring gameIdFromFileName(const std::wstring& modulePath);
    // The games of a reply {"result": [...]}; empty for anything else.
    static std::vector<FetchedGame> parseGames(const std::string& body);
    // Rewrites folder\gamelist.xml: new games first, then the existing
    // complete records; a game already present by package is not added.
    static bool saveMergedList(const std::wstring& installFolder, const std::vector<FetchedGame>& games);

private:
    void work(std::wstring gameId);

    utility::CHttpClient http_;
    utility::ThreadBase worker_;
    std::string body_;
    std::wstring installFolder_;
    Finish finish_;
};
