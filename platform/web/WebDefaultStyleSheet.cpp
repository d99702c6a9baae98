/*
 * Supplies the base style rules as one constant CSS text, with no state and no input.
 */
#include "platform/web/WebDefaultStyleSheet.h"

namespace platform {

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed. Margins in em follow the element's own font size: in 16px text an h1 is 32px with margins
// of 0.67 * 32 = 21.44px, so changing a heading's size also moves its spacing. The nested list
// rules win over the plain ul and ol rules by their two-element selectors, which removes the 1em
// margins inside a list. Cells inherit vertical-align from their row, and the row from its group,
// so "middle" is set on the groups alone.
const char* webDefaultStyleSheet()
{
    // Kept short: the service's pages style themselves; this only gives elements their ordinary
    // roles, so an unstyled page still reads as a document.
    return R"(
html { display: block; }
head, title, meta, link, style, script, base, template, noscript { display: none; }
body { display: block; margin: 8px; }
address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, frameset, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
main, menu, nav, ol, p, pre, section, summary, ul { display: block; }
li { display: list-item; }
p, dl, blockquote, figure, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
code, kbd, samp, tt, pre { font-family: monospace; }
pre { white-space: pre; margin-top: 1em; margin-bottom: 1em; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
a:link, a { color: #0645ad; text-decoration: underline; cursor: pointer; }
hr { border-style: inset; border-width: 1px; color: #c0c0c0; margin-top: 0.5em; margin-bottom: 0.5em; }
img { display: inline-block; }
button { display: inline-block; padding: 4px 10px; border: 1px solid #a0a0a0; background-color: #efefef; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
)";
}

} // namespace platform
