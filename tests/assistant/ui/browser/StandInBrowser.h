#pragma once

#include <windows.h>
#include <exdisp.h>

#ifdef __cplusplus
extern "C" {
#endif

// A WebBrowser control as the host's document lookup sees it: get_Document
// answers the page set last, whose IHTMLDocument2::get_URL answers its
// address. Nothing else of the control is there.
typedef enum StandInPage {
    StandInNoDocument,   // get_Document answers no document
    StandInNotHtml,      // a document that is not an HTML page
    StandInHtml          // an HTML page at the given address
} StandInPage;

typedef struct StandInBrowser StandInBrowser;

StandInBrowser* standInBrowserCreate(void);
void standInBrowserFree(StandInBrowser* browser);
void standInBrowserShow(StandInBrowser* browser, StandInPage page, const wchar_t* url);
IWebBrowser2* standInBrowserInterface(StandInBrowser* browser);
// How often the page's address was read.
int standInBrowserUrlReads(const StandInBrowser* browser);

#ifdef __cplusplus
}
#endif
