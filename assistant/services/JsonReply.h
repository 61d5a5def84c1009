#pragma once

#include <string>

#include <rapidjson/document.h>

// The array "result" that the web services' JSON replies carry, parsed into
// doc; null when body is not JSON or has no such array.
const rapidjson::Value* resultArray(rapidjson::Document& doc, const std::string& body);
