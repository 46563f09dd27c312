// The general-purpose collection from JScript: called as a function (its default member),
// enumerated, and its errors. One "name|value" line each.
var c = new ActiveXObject("QMXVRS_V11070702.DDDataModel").GetCompilerAttrs();
function show(name, value) {
    WScript.Echo(name + "|" + value);
}
c.Add("one", "K1");
c.Add(2);
show("c(k1)", c("k1"));
show("c(2)", c(2));
var all = "";
for (var e = new Enumerator(c); !e.atEnd(); e.moveNext()) {
    all += e.item() + ";";
}
show("Enumerator", all);
try {
    c("none");
} catch (x) {
    show("Err(c(none))", x.number & 0xFFFF);
}
try {
    c.Remove(5);
} catch (x) {
    show("Err(Remove 5)", x.number & 0xFFFF);
}
