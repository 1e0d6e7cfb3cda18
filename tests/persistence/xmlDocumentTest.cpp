// The XML document's saved layout, byte for byte, from the real program;
// the nesting bound; data nodes read back unchanged.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "persistence/xmlFormat.h"
#include "testUtil.h"

namespace {

using corvex::test::makeTempDir;
using corvex::test::readFile;
using corvex::test::removeTree;
using corvex::test::runCommand;
using corvex::test::writeFile;

// The same document the xmlDocument script test builds.
const char* const kBuildScript = R"(
%doc = new SimXMLDocument();
%doc.addHeader();
%doc.addComment(" Saved garage ");
%doc.pushNewElement("garage");
%doc.setAttribute("owner", "Pip \"Fast\" Lark");
%doc.setAttribute("slots", 4);
%doc.pushNewElement("kart");
%doc.setAttribute("name", "Red <1> & co");
%doc.addText("fast & light");
%doc.addNewElement("kart");
%doc.setAttribute("name", "Blue");
%doc.addData("raw <stuff> & more");
%doc.addNewElement("empty");
%doc.popElement();
%doc.pushNewElement("mixed");
%doc.addText("lead");
%doc.pushNewElement("inner");
%doc.popElement();
%doc.popElement();
%doc.setAttribute("slots", 5);
%doc.popElement();
%doc.addNewElement("second");
echo("saved ", %doc.saveFile("garage.xml"));
%copy = new SimXMLDocument();
echo("loaded ", %copy.loadFile("garage.xml"));
echo("resaved ", %copy.saveFile("again.xml"));
quit();
)";

// Runs the real program on the script in a fresh directory, then compares both saved files with
// the golden one. The second file is saved from a reloaded copy, so anything the load drops or
// changes shows up there.
TEST(XmlDocument, SavedLayoutMatchesTheGoldenFileAndSurvivesALoad) {
  std::string dir = makeTempDir("xmlgolden");
  writeFile(dir + "/main.cs", kBuildScript);
  std::string out;
  // HOME and XDG_DATA_HOME point below the temporary directory, so the files land where prefs
  // looks and not in the user's own home. Error output is merged in so that a failure message
  // shows it.
  int rc = runCommand("cd '" + dir + "' && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 HOME='" + dir +
                          "/home' XDG_DATA_HOME='" + dir + "/home/data' '" CORVEX_SKIDLARK "' 2>&1",
                      &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("saved 1"), std::string::npos) << out;
  EXPECT_NE(out.find("loaded 1"), std::string::npos) << out;
  std::string prefs = dir + "/home/data/Brindlemark/Skidlark HD v0.9.5/";
  std::string golden = readFile(CORVEX_TEST_FIXTURES "/xml/garage.xml");
  // Without this check an empty fixture could match an empty result.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(readFile(prefs + "garage.xml"), golden);
  EXPECT_EQ(readFile(prefs + "again.xml"), golden);
  removeTree(dir);
}

TEST(XmlDocument, NestingBeyondTheBoundIsRefused) {
  // The bound is inclusive: MaxDepth open tags pass and one more is refused. The third case would
  // look shallow to a scan that counted closings inside attribute values, comments or CDATA; the
  // fourth has 5000 siblings but hardly any depth.
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {[] { std::string s; for (U32 i = 0; i < XmlFormat::MaxDepth; ++i) s += "<a>"; for (U32 i = 0; i < XmlFormat::MaxDepth; ++i) s += "</a>"; return s; }(), true},
      {[] { std::string s; for (U32 i = 0; i <= XmlFormat::MaxDepth; ++i) s += "<a>"; return s; }(), false},
      // Closings hidden where the parser does not see them close anything.
      {[] { std::string s = "<?xml version=\"</a></a></a>\"?>"; for (U32 i = 0; i <= XmlFormat::MaxDepth; ++i) s += "<a x='</a>'><!--</a>--><![CDATA[</a>]]>"; return s; }(), false},
      // Self-closed and unknown tags do not nest.
      {[] { std::string s = "<r>"; for (U32 i = 0; i < 5000; ++i) s += "<a/><!x><?y?>"; return s + "</r>"; }(), true},
  };
  for (const Case& c : cases) {
    TiXmlDocument doc;
    // The depth is measured on the raw text before any tree is built. Refused texts must then also
    // fail in parse and leave the error set on the document.
    bool refused = XmlFormat::measure(c.text.c_str()).depth > XmlFormat::MaxDepth;
    EXPECT_EQ(!refused, c.accepted) << c.text.substr(0, 80);
    if (!c.accepted) {
      EXPECT_FALSE(XmlFormat::parse(doc, c.text.c_str()));
      EXPECT_TRUE(doc.Error());
    }
  }
}

TEST(XmlDocument, AttributesAreCountedPerElementAndTooManyRefused) {
  // Builds one element with count numbered attributes inside a root: element(2) gives <r><e a0="0"
  // a1="1" /></r>.
  auto element = [](U32 count) {
    std::string s = "<r><e";
    for (U32 i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return s + " /></r>";
  };
  struct Case {
    std::string text;
    U32 attributes;
  } cases[] = {
      {element(XmlFormat::MaxAttributes), XmlFormat::MaxAttributes},
      {element(XmlFormat::MaxAttributes + 1), XmlFormat::MaxAttributes + 1},
      // '=' inside values, bare values and text is no attribute of its own.
      {"<a x=\"1=2=3\" y='b=c' z=d=e>p=q r=s</a>", 3},
      {"<r a='1'><b c='1' d='2' e='3'/><b f='1'></b></r><!-- g='1' h='2' i='3' j='4' -->", 3},
  };
  for (const Case& c : cases) {
    // The result is the largest number on a single element, not the sum. The last case has
    // elements with 1, 3 and 1 attributes and gives 3; the four in its comment do not count.
    EXPECT_EQ(XmlFormat::measure(c.text.c_str()).attributes, c.attributes) << c.text.substr(0, 80);
    TiXmlDocument doc;
    bool parsed = XmlFormat::parse(doc, c.text.c_str());
    if (c.attributes > XmlFormat::MaxAttributes) {
      EXPECT_FALSE(parsed);
      EXPECT_TRUE(doc.Error());
      // A refusal must leave the document without nodes, not with a partly built tree.
      EXPECT_EQ(doc.FirstChild(), nullptr);
    } else if (c.attributes == XmlFormat::MaxAttributes) {
      ASSERT_TRUE(parsed) << doc.ErrorDesc();
      // Names run from a0, so at the limit the last one is a(MaxAttributes - 1); finding it shows
      // that none were cut off.
      EXPECT_EQ(std::string(doc.FirstChildElement()->FirstChildElement()->LastAttribute()->Name()),
                "a" + std::to_string(XmlFormat::MaxAttributes - 1));
    }
  }
}

TEST(XmlDocument, DataNodesReadBackUnchanged) {
  // These texts strain the writer: "]]>" would end a CDATA section early, and "&amp;" must come
  // back as those five characters, not as a single "&".
  const std::string texts[] = {"plain", "a & b <c> \"d\" 'e'", "]]> inside", "&amp; literally", "tab\there"};
  for (const std::string& text : texts) {
    TiXmlDocument doc;
    auto* element = new TiXmlElement("e");
    auto* data = new TiXmlText(text);
    data->SetCDATA(true);
    // LinkEndChild hands ownership to the parent, so doc frees both nodes and nothing is deleted
    // here.
    element->LinkEndChild(data);
    doc.LinkEndChild(element);
    std::string saved;
    XmlFormat::print(doc, saved);
    TiXmlDocument back;
    ASSERT_TRUE(XmlFormat::parse(back, saved.c_str())) << saved;
    const TiXmlNode* node = back.FirstChildElement("e")->FirstChild();
    // The node must still be marked as data after the reload; matching text in an ordinary text
    // node would not be enough.
    ASSERT_TRUE(XmlFormat::isData(node)) << saved;
    EXPECT_EQ(node->ValueStr(), text) << saved;
  }
}

}  // namespace
