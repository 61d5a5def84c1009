#pragma once

#include <windows.h>

#include <string>

// Where the assistant's web services are and how it talks to them. Each value
// has a built-in default and may be overridden in the section "web" of
// "service.ini" in the application folder; every call reads the file anew.
// The assistant may run elevated and trusts these values, so they live apart
// from the user's own choices ("setting.ini", which users may change): the
// installer leaves "service.ini" writable by administrators only.
//
//   [web]
//   api=http://host[:port]       API server (online report, update check)
//   page=http://host[:port]      static-page server (game and package centers)
//   feed=http://host[:port]      feed server (recommendations, download reports)
//   forum=http://host[:port]     the users' forum (about window, feedback menu entry)
//   site=example.com             the own-site domain whose browser-cache entries are cleared
//   signkey=...                  key of the signed query, shared with the feed server
//   reportinterval=900000        ms between two online reports
//
// An empty value means the default: the build's (cmake/ZPRelease.cmake). An
// address that is not an http or https address, a site that is no domain name,
// or an interval below one second, is refused with a log line and the default
// used.
namespace webservices {

// True for an http or https address (either case) with something after the
// scheme: the only addresses taken from settings, feeds and pages.
bool isWebAddress(const std::wstring& address);

// The file of the trusted overrides: "service.ini" in the application folder.
std::wstring serviceFile();

// Base addresses without a trailing slash.
std::wstring apiServer();
std::wstring pageServer();
std::wstring feedServer();
std::wstring forumServer();

// Our own domain, lower case: its hosts and those of its subdomains are ours.
std::wstring siteDomain();

// The server's host (with its port when the address names one), for the Host
// line of requests sent over a plain socket.
std::wstring apiHost();
std::wstring feedHost();

// The key of the signed query's signature. Secret: never log it.
std::string signingKey();

// Milliseconds from the start of one online report to the start of the next.
DWORD onlineReportInterval();

}  // namespace webservices
