<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Text</name>
    <message numerus="yes">
        <source>%n task(s):</source>
        <translation>
            <numerusform>%n task:</numerusform>
            <numerusform>%n tasks:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes: %n portion(s), %2% of answers damaged</source>
        <translation>
            <numerusform>%1 bytes: %n portion, %2% of answers damaged</numerusform>
            <numerusform>%1 bytes: %n portions, %2% of answers damaged</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) that are no trace line left out</source>
        <translation>
            <numerusform>%n line that is no trace line left out</numerusform>
            <numerusform>%n lines that are no trace line left out</numerusform>
        </translation>
    </message>
</context>
</TS>
