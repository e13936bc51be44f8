import { Fragment } from "react";

/**
 * A text of words joined by "_" (a login, a status such as
 * "pechatga_otkazildi") that may wrap after each "_" and nowhere else
 * inside it, so a narrow column breaks "ustanovkachi_ / jamshid", never
 * in the middle of a word.
 */
export function JoinedWords({ text }: { text: string }) {
  const parts = text.split("_");
  return (
    <>
      {parts.map((part, i) => (
        <Fragment key={i}>
          {part}
          {i < parts.length - 1 && (
            <>
              _<wbr />
            </>
          )}
        </Fragment>
      ))}
    </>
  );
}
