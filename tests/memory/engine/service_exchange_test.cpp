// Memory service exchange: form bodies (wire format, a boundary that never
// occurs in the data, the closing line), reply parsing, the address setting,
// and the transport, upload, version query and download of "batch_Update.php"
// against the fake service, with the notes exchange and concurrent callers.
#include "memory_service_fake.h"

#include "../../core/file_test_folder.h"
#include "../model/text_capture.h"
#include "core/crc32.h"
#include "core/service_settings.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/memory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using service_fake::CutHttp;
using service_fake::FakeServiceTest;
using service_fake::FORM_REQUEST;
using service_fake::Http;

namespace {

std::string BufferText(const SERVICE_FORM& form)
{
    return std::string(reinterpret_cast<const char*>(form.buffer->data), static_cast<size_t>(form.buffer->count));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A reply as ServiceRequest leaves it: the body, then one zero byte.
void SetReply(SERVICE_REPLY* reply, const std::string& body)
{
    reply->storage.count = 0;
    reply->storage.EnsureCapacity(static_cast<int32_t>(body.size()) + 1);
    std::memcpy(reply->storage.data, body.data(), body.size());
    reply->storage.data[body.size()] = 0;
    reply->storage.count = static_cast<int32_t>(body.size());
    reply->bytes = reply->storage.data;
    reply->length = static_cast<int32_t>(body.size()) + 1;
    reply->number = 0;
}

class ServiceExchange : public FakeServiceTest {
protected:
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        char pattern[] = "/tmp/brevanta-service-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        FakeServiceTest::TearDown();
        (void)std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string Path(const char* name) const { return folder + "/" + name; }

    std::string folder;
};

const std::string kDump = "{Cfg:[],\nCon:[{I:0},\n],\nClu:[{N:\"Downloaded\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}";

} // namespace

//-------------------------------------------------------------------------
// Form bodies and replies (no service)
//-------------------------------------------------------------------------

TEST(ServiceForm, WireFormatEndsWithTheClosingLine)
{
    SERVICE_FORM form;
    const std::string b = form.boundary;
    ASSERT_EQ(b.size(), static_cast<size_t>(kFormBoundaryLength));
    EXPECT_EQ(form.buffer->count, 0) << "a pooled buffer starts empty";

    struct {
        const char* name;
        std::string data;
    } parts[] = {{"uid", "42"}, {"reason", "post"}, {"c", std::string("a\0b\r\nc", 6)}, {"empty", ""}};
    for (const auto& part : parts) {
        const int32_t before = form.buffer->count;
        const int32_t at = AddFormPart(&form, part.name, part.data.data(), static_cast<int32_t>(part.data.size()));
        const std::string head = "--" + b + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"\r\n\r\n";
        EXPECT_EQ(at, before + static_cast<int32_t>(head.size())) << part.name << ": the data's offset";
        EXPECT_EQ(form.buffer->data[form.buffer->count], 0) << part.name << ": a zero byte follows the bytes";
    }
    ASSERT_EQ(FinishForm(&form), 1);
    std::string expected;
    for (const auto& part : parts)
        expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"\r\n\r\n" + part.data +
                    "\r\n";
    expected += "--" + b + "--\r\n";
    EXPECT_EQ(BufferText(form), expected);
    EXPECT_EQ(FinishForm(&form), 1) << "runs once";
    EXPECT_EQ(BufferText(form), expected);

    char type[128];
    FormContentType(&form, type, sizeof type);
    EXPECT_EQ(std::string(type), "multipart/form-data;boundary=\"" + b + "\"");
}

TEST(ServiceForm, ABoundaryFoundInTheDataIsReplaced)
{
    SERVICE_FORM form;
    const std::string first = form.boundary;
    // Data that holds the boundary (as a delimiter line, as the service
    // would read it) and a part that does not.
    const std::string trap = "x\r\n--" + first + "\r\nContent-Disposition: form-data; name=\"evil\"\r\n\r\n1";
    AddFormPart(&form, "c", trap.data(), static_cast<int32_t>(trap.size()));
    AddFormPartF(&form, "size", "%d", 7);
    ASSERT_EQ(FinishForm(&form), 1);
    EXPECT_NE(std::string(form.boundary), first);

    FORM_REQUEST parsed;
    char type[128];
    FormContentType(&form, type, sizeof type);
    parsed.contentType = type;
    parsed.body = BufferText(form);
    service_fake::ParseForm(&parsed);
    EXPECT_TRUE(parsed.wellFormed);
    ASSERT_EQ(parsed.parts.size(), 2u);
    EXPECT_EQ(parsed.Part("c"), trap) << "the data arrives whole";
    EXPECT_EQ(parsed.Part("size"), "7");
    EXPECT_EQ(parsed.Part("evil"), "<none>");
}

TEST(ServiceForm, RefusedPartsFailTheForm)
{
    struct {
        const char* name;
        int valueLength;
        bool fails;
    } cases[] = {
        {"255 characters fit", 255, false},
        {"256 characters would be cut", 256, true},
    };
    for (const auto& c : cases) {
        SERVICE_FORM form;
        const std::string value(static_cast<size_t>(c.valueLength), 'v');
        const int32_t at = AddFormPartF(&form, "v", "%s", value.c_str());
        EXPECT_EQ(at < 0, c.fails) << c.name;
        EXPECT_EQ(form.failed != 0, c.fails) << c.name;
        EXPECT_EQ(FinishForm(&form), c.fails ? 0 : 1) << c.name;
    }
    SERVICE_FORM noFile;
    EXPECT_EQ(AddFormFilePart(&noFile, "c", nullptr), -1);
    EXPECT_EQ(FinishForm(&noFile), 0);
}

TEST(ServiceReply, ParsesWordNumberAndPayload)
{
    struct {
        const char* name;
        std::string body;
        uint32_t code;
        int32_t number;
        std::string payload;
    } cases[] = {
        {"word, number, payload", "OK/12\n{dump}", kServiceWordOk, 12, "{dump}"},
        {"no payload", "OK/7\n", kServiceWordOk, 7, ""},
        {"payload with zero bytes", std::string("OK/3\na\0b", 8), kServiceWordOk, 3, std::string("a\0b", 3)},
        {"no slash: the whole text", "REFUSED", Crc32("REFUSED"), 0, "REFUSED"},
        {"no line feed: no number", "OK/12", kServiceWordOk, 0, "12"},
        {"line feed, no digits", "OK/abc\nrest", kServiceWordOk, 0, "rest"},
        {"blanks and sign", "ERR/ -5\nx", Crc32("ERR"), -5, "x"},
        {"number past 32 bits", "OK/99999999999\n", kServiceWordOk, INT32_MAX, ""},
        {"line feed without slash", "OK\nrest", Crc32("OK\nrest"), 0, "rest"},
    };
    EXPECT_EQ(Crc32("OK"), kServiceWordOk);
    for (const auto& c : cases) {
        SERVICE_REPLY reply;
        SetReply(&reply, c.body);
        EXPECT_EQ(ParseServiceReply(&reply), c.code) << c.name;
        EXPECT_EQ(reply.number, c.number) << c.name;
        ASSERT_GE(reply.length, 1) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.bytes), static_cast<size_t>(reply.length - 1)),
                  c.payload)
            << c.name;
        EXPECT_EQ(reply.bytes[reply.length - 1], 0) << c.name << ": the appended zero byte stays";
    }
    SERVICE_REPLY none;
    EXPECT_EQ(ParseServiceReply(&none), 0u);
}

TEST(ServiceAddress, OnlyHttpsAddressesAreTaken)
{
    const std::string saved = GetMemoryServiceAddress();
    struct {
        const char* address;
        int32_t taken;
        const char* after;
    } cases[] = {
        {"https://memory.example:8443", 1, "https://memory.example:8443"},
        {"http://memory.example", 0, "https://memory.example:8443"},
        {"https://", 0, "https://memory.example:8443"},
        {"https://memory.example/", 0, "https://memory.example:8443"},
        {"HTTPS://Memory.Example/svc", 1, "HTTPS://Memory.Example/svc"},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetMemoryServiceAddress(c.address), c.taken) << c.address;
        EXPECT_STREQ(GetMemoryServiceAddress(), c.after) << c.address;
    }
    EXPECT_EQ(SetMemoryServiceAddress(("https://" + std::string(250, 'a')).c_str()), 0) << "too long";
    SetMemoryServiceAddress(saved.c_str());
}

TEST(ServiceFileCrc, WholeFileAndPositionKept)
{
    struct {
        const char* name;
        std::string content;
        long position;
        uint32_t crc;
    } cases[] = {
        {"empty file", "", 0, 0},
        {"check value", "123456789", 3, 0xCBF43926},
        {"larger than one read", std::string(200000, 'z'), 150000, Crc32(std::string(200000, 'z').data(), 200000)},
    };
    for (const auto& c : cases) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(c.content.data(), 1, c.content.size(), file);
        std::fseek(file, c.position, SEEK_SET);
        EXPECT_EQ(FileCrc32(file), c.crc) << c.name;
        EXPECT_EQ(std::ftell(file), c.position) << c.name;
        std::fclose(file);
    }
}

//-------------------------------------------------------------------------
// Transport
//-------------------------------------------------------------------------

TEST_F(ServiceExchange, PostWithAFormGetWithoutBody)
{
    service.SetResponder([](const FORM_REQUEST&) { return Http("OK/1\n"); });
    {
        SERVICE_FORM form;
        AddFormPartF(&form, "reason", "%s", "fver");
        SERVICE_REPLY reply;
        ASSERT_EQ(ServiceRequest("batch_Update.php?", &form, &reply), 1);
        EXPECT_EQ(reply.length, 6) << "the body and the appended zero byte";
        EXPECT_STREQ(reinterpret_cast<const char*>(reply.bytes), "OK/1\n");
    }
    {
        SERVICE_FORM empty; // a buffer is passed, but it holds no body
        SERVICE_REPLY reply;
        ASSERT_EQ(ServiceRequest("batch_lock_memory.php?", &empty, &reply), 1);
        SERVICE_REPLY plain;
        ASSERT_EQ(ServiceRequest("batch_lock_memory.php?", nullptr, &plain), 1);
    }
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/batch_Update.php?");
    EXPECT_EQ(requests[0].contentType.rfind("multipart/form-data;boundary=\"BrevantaForm", 0), 0u)
        << requests[0].contentType;
    EXPECT_TRUE(requests[0].wellFormed) << requests[0].body;
    EXPECT_EQ(requests[0].Part("reason"), "fver");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].method, "GET") << i;
        EXPECT_EQ(requests[i].path, "/batch_lock_memory.php?") << i;
        EXPECT_EQ(requests[i].contentType, "") << i;
        EXPECT_EQ(requests[i].body, "") << i;
    }
}

TEST_F(ServiceExchange, OnlyStatus200IsAReply)
{
    struct {
        const char* name;
        std::string reply;
        int32_t result;
    } cases[] = {
        {"200", Http("OK/1\n"), 1},
        {"404", Http("OK/1\n", "HTTP/1.1 404 Not Found"), 0},
        {"500", Http("", "HTTP/1.1 500 Internal Server Error"), 0},
        {"cut short", CutHttp("OK/1\nabcdef", 4), 0},
        {"not HTTP", "garbage\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        SERVICE_REPLY reply;
        EXPECT_EQ(ServiceRequest("batch_Update.php?", nullptr, &reply), c.result) << c.name;
        EXPECT_EQ(reply.bytes != nullptr, c.result == 1) << c.name;
        if (!c.result) {
            EXPECT_EQ(reply.length, 0) << c.name;
        }
    }
}

TEST_F(ServiceExchange, NoAddressNoRequest)
{
    SetMemoryServiceAddress("");
    SERVICE_REPLY reply;
    EXPECT_EQ(ServiceRequest("batch_Update.php?", nullptr, &reply), 0);
    EXPECT_EQ(ServiceGetFileVersion(SF_NOTES), 0);
    EXPECT_EQ(service.Connections(), 0);
}

// The service's address comes from the settings file beside the program: a
// request then reaches it; an address that is refused leaves no service, and
// the log never holds what an address may hide (a user, a password, a key).
TEST_F(ServiceExchange, TheSettingsFileNamesTheService)
{
    const std::string fake = GetMemoryServiceAddress();
    const std::string path = ::testing::TempDir() + "services_" + std::to_string(::getpid()) + ".hjson";
    struct {
        const char* what;
        std::string setting; // empty: the file has no "MemoryService"
        int32_t applied;
        size_t connections; // made by one request
        const char* logged; // "" for no line
    } cases[] = {
        {"the loopback service", fake, 1, 1, "Memory service: https://127.0.0.1:"},
        {"none", "", 0, 0, ""},
        {"plain http", "http://127.0.0.1:9", 0, 0, "refused"},
        {"a user and a password", "https://brevanta:s3cr3t@127.0.0.1:9", 0, 0, "refused"},
        {"a key in the path", fake + "/s3cr3t", 1, 1, "Memory service: https://127.0.0.1:"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << "{\n";
            if (!c.setting.empty())
                file << "  MemoryService: \"" << c.setting << "\"\n";
            file << "}\n";
        }
        SetMemoryServiceAddress("");
        std::string log;
        int32_t applied = -1;
        {
            TEXT_CAPTURE capture;
            ASSERT_EQ(LoadServiceSettings(path.c_str()), SERVICE_SETTINGS_READ) << c.what;
            applied = ApplyMemoryServiceSetting();
            log = TEXT_CAPTURE::Log();
        }
        EXPECT_EQ(applied, c.applied) << c.what;
        if (c.logged[0]) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        } else {
            EXPECT_EQ(log, "") << c.what;
        }
        EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << c.what << ": " << log;
        const int before = service.Connections();
        SERVICE_REPLY reply;
        ServiceRequest("batch_Update.php?", nullptr, &reply);
        EXPECT_EQ(static_cast<size_t>(service.Connections() - before), c.connections) << c.what;
    }
    std::remove(path.c_str());
    ClearServiceSettings();
    SetMemoryServiceAddress(fake.c_str());
}

//-------------------------------------------------------------------------
// File operations
//-------------------------------------------------------------------------

TEST_F(ServiceExchange, UploadSendsTheWholeFileAndReturnsTheWordCode)
{
    service.SetResponder([](const FORM_REQUEST& request) {
        return Http(request.Part("c") == "<none>" ? "BAD/0\n" : "OK/" + request.Part("size") + "\n");
    });
    const CLIENT_IDENTITY_t identity{0x123456789AULL, 4321, 0};
    // Binary content: zero bytes, CR LF and a would-be delimiter.
    const std::string content = std::string("{dump}\0\r\n--BrevantaForm\r\n", 26) + std::string(70000, 'd');
    const std::string path = Path("MemDumpV2.json");
    WriteFile(path, content);

    struct {
        const char* name;
        const char* password;
        bool fromBuffer;
    } cases[] = {{"file", nullptr, false}, {"file with password", "secret", false}, {"buffer", nullptr, true}};
    for (const auto& c : cases) {
        service.Clear();
        SERVICE_STATUS status;
        if (c.fromBuffer)
            ServiceUploadBuffer(&status, identity, content.data(), static_cast<int32_t>(content.size()), SF_MEM_DUMP,
                                c.password);
        else
            ServiceUploadFile(&status, identity, path.c_str(), SF_MEM_DUMP, c.password);
        EXPECT_EQ(status.wordCode, kServiceWordOk) << c.name;
        EXPECT_EQ(status.number, static_cast<int32_t>(content.size())) << c.name;
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const FORM_REQUEST& r = requests[0];
        EXPECT_TRUE(r.wellFormed) << c.name;
        std::vector<std::string> names;
        for (const auto& part : r.parts)
            names.push_back(part.first);
        std::vector<std::string> expected = {"uid", "pid", "reason", "fid", "size", "c"};
        if (c.password)
            expected.push_back("pwd");
        EXPECT_EQ(names, expected) << c.name;
        EXPECT_EQ(r.Part("uid"), "78187493530") << c.name;
        EXPECT_EQ(r.Part("pid"), "4321") << c.name;
        EXPECT_EQ(r.Part("reason"), "post") << c.name;
        EXPECT_EQ(r.Part("fid"), "MemDump") << c.name;
        EXPECT_EQ(r.Part("size"), std::to_string(content.size())) << c.name;
        EXPECT_TRUE(r.Part("c") == content) << c.name << ": the data arrives whole";
        if (c.password) {
            EXPECT_EQ(r.Part("pwd"), "secret") << c.name;
        }
    }

    // A refusal gives the word's code; the caller decides.
    service.SetResponder([](const FORM_REQUEST&) { return Http("DENIED/3\n"); });
    SERVICE_STATUS refused;
    ServiceUploadFile(&refused, identity, path.c_str(), SF_MEM_DUMP, nullptr);
    EXPECT_EQ(refused.wordCode, Crc32("DENIED"));
    EXPECT_EQ(refused.number, 3);

    // No reply: {0, 0}. A file that cannot be opened: no request at all.
    service.SetResponder([](const FORM_REQUEST&) { return Http("", "HTTP/1.1 503 Unavailable"); });
    SERVICE_STATUS failed{1, 1};
    ServiceUploadFile(&failed, identity, path.c_str(), SF_MEM_DUMP, nullptr);
    EXPECT_EQ(failed.wordCode, 0u);
    EXPECT_EQ(failed.number, 0);
    service.Clear();
    SERVICE_STATUS missing;
    ServiceUploadFile(&missing, identity, Path("missing.json").c_str(), SF_MEM_DUMP, nullptr);
    EXPECT_EQ(missing.wordCode, kServiceFileUnreadable);
    EXPECT_EQ(missing.number, 0);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServiceExchange, VersionQuery)
{
    struct {
        const char* name;
        std::string reply;
        int32_t fileIndex;
        int32_t version;
    } cases[] = {
        {"OK with a number", Http("OK/7\n"), SF_NOTES, 7},
        {"another word", Http("NOFILE/7\n"), SF_NOTES, 0},
        {"OK without number", Http("OK"), SF_MEM_UI, 0},
        {"no reply", Http("OK/7\n", "HTTP/1.1 500 Internal Server Error"), SF_CRASH_LOG, 0},
    };
    const char* ids[] = {"MemDump", "Notes", "MemUI", "CrashLog"};
    for (const auto& c : cases) {
        service.Clear();
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        EXPECT_EQ(ServiceGetFileVersion(c.fileIndex), c.version) << c.name;
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].parts.size(), 2u) << c.name << ": reason and fid only";
        EXPECT_EQ(requests[0].Part("reason"), "fver") << c.name;
        EXPECT_EQ(requests[0].Part("fid"), ids[c.fileIndex]) << c.name;
    }
    service.Clear();
    EXPECT_EQ(ServiceGetFileVersion(SF_COUNT), 0) << "an unknown file id";
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServiceExchange, DownloadReplacesTheLocalFileOnlyWhenWhole)
{
    const std::string local = Path("MemDumpV2.json");
    const std::string old = "{Cfg:[],\nClu:[{N:\"LocalOnly\",I:0}]}";
    struct {
        const char* name;
        int32_t fileIndex;
        std::string reply;
        int32_t result;
        std::string after; // "" : the old file stays
    } cases[] = {
        {"a whole dump", SF_MEM_DUMP, Http("OK/12\n" + kDump), 12, kDump},
        {"word without payload", SF_MEM_DUMP, Http("OK/7\n"), 0, ""},
        {"another word", SF_MEM_DUMP, Http("NOFILE/3\n" + kDump), 0, ""},
        {"a dump that does not parse", SF_MEM_DUMP, Http("OK/5\n{Cfg:[],\nCon:[{I:0"), 0, ""},
        {"a reply cut short", SF_MEM_DUMP, CutHttp("OK/12\n" + kDump, 30), 0, ""},
        {"status 500", SF_MEM_DUMP, Http("OK/12\n" + kDump, "HTTP/1.1 500 Internal Server Error"), 0, ""},
        {"notes that parse", SF_NOTES, Http("OK/4\n{\"Notes\":[]}"), 4, "{\"Notes\":[]}"},
        // Taken, they would be everybody's notes at the next upload.
        {"notes that do not parse", SF_NOTES, Http("OK/4\nfree text notes"), 0, ""},
        {"notes cut short", SF_NOTES, Http("OK/4\n{\"Notes\":[{\"id\":1,"), 0, ""},
    };
    for (const auto& c : cases) {
        WriteFile(local, old);
        service.Clear();
        service.SetResponder([reply = c.reply](const FORM_REQUEST&) { return reply; });
        EXPECT_EQ(ServiceGetFile(c.fileIndex, local.c_str()), c.result) << c.name;
        EXPECT_EQ(ReadFile(local), c.after.empty() ? old : c.after) << c.name;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": no temporary file is left";
        const auto requests = service.Requests();
        ASSERT_FALSE(requests.empty()) << c.name;
        EXPECT_EQ(requests[0].Part("reason"), "get") << c.name;
        EXPECT_EQ(requests[0].parts.size(), 2u) << c.name;
    }
    // A folder that does not exist cannot take the file.
    service.SetResponder([](const FORM_REQUEST&) { return Http("OK/12\n" + kDump); });
    EXPECT_EQ(ServiceGetFile(SF_MEM_DUMP, Path("no/such/dump.json").c_str()), 0);
}

TEST_F(ServiceExchange, NotesRoundTrip)
{
    // A service that keeps each file with a version raised by every upload.
    std::map<std::string, std::pair<int, std::string>> files;
    std::mutex filesLock;
    service.SetResponder([&](const FORM_REQUEST& r) {
        std::lock_guard<std::mutex> guard(filesLock);
        auto& file = files[r.Part("fid")];
        const std::string reason = r.Part("reason");
        if (reason == "post") {
            if (r.Part("size") != std::to_string(r.Part("c").size()))
                return Http("SIZE/0\n");
            file = {file.first + 1, r.Part("c")};
            return Http("OK/" + std::to_string(file.first) + "\n");
        }
        if (reason == "fver")
            return Http("OK/" + std::to_string(file.first) + "\n");
        if (reason == "get")
            return Http(file.first ? "OK/" + std::to_string(file.first) + "\n" + file.second : "NOFILE/0\n");
        return Http("ERR/0\n");
    });
    const CLIENT_IDENTITY_t identity{77, 88, 0};
    const std::string notes = Path("notes.txt");
    const std::string copy = Path("notes-copy.txt");

    EXPECT_EQ(ServiceGetFileVersion(SF_NOTES), 0) << "no notes yet";
    EXPECT_EQ(ServiceGetFile(SF_NOTES, copy.c_str()), 0);
    EXPECT_FALSE(TestPathExists(copy));

    const char* versions[] = {"{\"Notes\":[]}\n", "{\"Notes\":[{\"id\":1,\"title\":\"longer\"}]}\n"};
    for (int i = 0; i < 2; ++i) {
        WriteFile(notes, versions[i]);
        SERVICE_STATUS status;
        ServiceUploadFile(&status, identity, notes.c_str(), SF_NOTES, nullptr);
        EXPECT_EQ(status.wordCode, kServiceWordOk) << i;
        EXPECT_EQ(status.number, i + 1) << i;
        EXPECT_EQ(ServiceGetFileVersion(SF_NOTES), i + 1) << i;
        EXPECT_EQ(ServiceGetFile(SF_NOTES, copy.c_str()), i + 1) << i;
        EXPECT_EQ(ReadFile(copy), versions[i]) << i;
    }
    EXPECT_EQ(ServiceGetFileVersion(SF_MEM_DUMP), 0) << "each file id has its own version";
}

TEST_F(ServiceExchange, EachCallerReadsItsOwnReply)
{
    // Each file id answers its own number: a caller that read another
    // caller's reply would see the wrong one.
    service.SetResponder([](const FORM_REQUEST& r) {
        return Http(r.Part("fid") == "Notes" ? "OK/11\n" : r.Part("fid") == "MemUI" ? "OK/22\n" : "OK/33\n");
    });
    struct {
        int32_t fileIndex;
        int32_t version;
    } callers[] = {{SF_NOTES, 11}, {SF_MEM_UI, 22}, {SF_CRASH_LOG, 33}};
    int wrong[3] = {0, 0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i)
                if (ServiceGetFileVersion(callers[t].fileIndex) != callers[t].version)
                    ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(wrong[t], 0) << "caller of file " << callers[t].fileIndex;
    EXPECT_EQ(service.Requests().size(), 24u);
}
