// The editing command wrapper on both engines: one sequence of commands gives one document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "IeViewHarness.h"
#include "window/EditingCommand.h"
#include "engine/EngineBridge.h"
#include "process/Settings.h"

using ieview_test::IeEditor;
using ieview_test::RecordingWindow;

namespace {

// Both engines load this same document, so any difference in the final bodies comes from the
// commands alone.
constexpr char kDocument[] =
    "<html><head><meta charset=utf-8></head><body><p>alpha beta</p><p>gamma</p></body></html>";

struct Step {
    const wchar_t* name;
    const wchar_t* value;  // null: no value
};

// SelectAll comes first so every later command applies to the whole body; after the final undo the
// test expects the list to stay and the link to be gone.
const Step kSteps[] = {{L"SelectAll", nullptr},
                       {L"Bold", nullptr},
                       {L"ForeColor", L"#ff0000"},
                       {L"InsertUnorderedList", nullptr},
                       {L"CreateLink", L"http://example.com/"},
                       {L"undo", nullptr}};

// A step without a value is passed as an empty VARIANT. VariantClear frees the BSTR after the
// call, and only the HRESULT is returned; the command's result flag is dropped.
HRESULT RunStep(EditorWindow* editor, const Step& step) {
    VARIANT value;
    VariantInit(&value);
    if (step.value != nullptr) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(step.value);
    }
    VARIANT_BOOL result = VARIANT_FALSE;
    HRESULT hr = ExecEditingCommand(editor, step.name, 0, &value, &result);
    VariantClear(&value);
    return hr;
}

// Markup compared without line breaks and with tag names in one case.
std::wstring Normalized(std::wstring html) {
    // Every character is lowercased, text and attribute values included, not only tag names.
    html.erase(std::remove_if(html.begin(), html.end(),
                              [](wchar_t c) { return c == L'\n' || c == L'\r'; }),
               html.end());
    std::transform(html.begin(), html.end(), html.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return html;
}

std::wstring EngineBody(const PmEngineFunctionTable* engine, PmEdgeHandle handle) {
    BSTR body = engine->GetBodyInnerHTML(handle);
    std::wstring text = body ? std::wstring(body, SysStringLen(body)) : L"<none>";
    SysFreeString(body);
    return text;
}

TEST(IeViewEngines, SameCommandsGiveTheSameDocument) {
    IeEditor ie;
    ASSERT_TRUE(ie.Ready());
    ASSERT_TRUE(ie.LoadHtml(kDocument, L"engines-ie.html"));
    for (const Step& step : kSteps) EXPECT_EQ(RunStep(&ie.Record(), step), S_OK) << step.name;
    const std::wstring ieBody = Normalized(ie.BodyHtml());
    // The commands did something that undo did not take back entirely.
    EXPECT_NE(ieBody.find(L"<ul>"), std::wstring::npos) << ieBody;
    EXPECT_EQ(ieBody.find(L"href"), std::wstring::npos) << ieBody;

    // LoadEngineLibrary reports success as 1.
    ASSERT_EQ(LoadEngineLibrary(), 1) << "PmHtmleEdgeSub.dll beside the test program";
    const PmEngineFunctionTable* engine = Engine();
    RecordingWindow host(nullptr, RECT{60, 60, 700, 540});
    RecordingWindow window(host.Handle(), RECT{0, 0, 640, 480});
    EditorWindow record;
    record.window = window.Handle();
    // The engine and detail settings are changed only around CreateEngineLibraryArea and are
    // restored before the assertion, so a failed creation does not leave them changed for later
    // tests.
    const uint32_t savedEngine = Settings().engine;
    const uint32_t savedDetail = Settings().detail;
    Settings().engine = 1;
    // The engine library edits in design mode too, as the IE engine does.
    Settings().detail |= 4;
    record.area = CreateEngineLibraryArea(record.window, &record);
    const bool made = record.area != nullptr;
    Settings().engine = savedEngine;
    Settings().detail = savedDetail;
    ASSERT_TRUE(made) << "engine error " << engine->GetEdgeSubLastError();
    const std::wstring path = ieview_test::WriteDocument(L"engines-edge.html", kDocument);
    ASSERT_TRUE(engine->NavigateW(EngineInstanceOf(record.area.get()), path.c_str()));
    // The load is done only when the engine is no longer busy and the body holds "gamma", the text
    // of the last paragraph.
    ASSERT_TRUE(ieview_test::PumpUntil([&] {
        return !engine->IsBusy(EngineInstanceOf(record.area.get())) &&
               EngineBody(engine, EngineInstanceOf(record.area.get())).find(L"gamma") !=
                   std::wstring::npos;
    }));
    for (const Step& step : kSteps) EXPECT_EQ(RunStep(&record, step), 0) << step.name;
    const std::wstring edgeBody =
        Normalized(EngineBody(engine, EngineInstanceOf(record.area.get())));
    // The body is read first, so releasing the area here does not affect the comparison below.
    record.area.reset();
    EXPECT_EQ(ieBody, edgeBody);
}

TEST(IeViewEngines, CommandWritesItsDiagnosticLine) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>one</p></body></html>", L"logline.html"));
    ieview_test::Host().ClearLog();
    EXPECT_EQ(RunStep(&editor.Record(), Step{L"Bold", nullptr}), S_OK);
    const auto lines = ieview_test::Host().LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "HtmlEditor: ExecCommand Bold, ret=0");
    // A command the document does not know: its failure code is in the line.
    EXPECT_EQ(RunStep(&editor.Record(), Step{L"NoSuchCommand", nullptr}), E_INVALIDARG);
    // The code is logged in hexadecimal without a prefix: 80070057 is E_INVALIDARG.
    EXPECT_EQ(ieview_test::Host().LogLines().back().text,
              "HtmlEditor: ExecCommand NoSuchCommand, ret=80070057");
}

TEST(IeViewEngines, NoDocumentIsAFailureWithItsLine) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ieview_test::Host().ClearLog();
    VARIANT_BOOL result = VARIANT_TRUE;
    // With no document loaded, the wrapper fails with E_FAIL before calling anything, so result
    // keeps the value the caller gave it.
    EXPECT_EQ(ExecEditingCommand(&editor.Record(), L"Bold", 0, nullptr, &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_TRUE);  // untouched
    const auto lines = ieview_test::Host().LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "HtmlEditor: ExecCommand GetDocument() failed");
}

}  // namespace
