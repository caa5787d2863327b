import { Component, type ReactNode } from 'react';
import { WarningSign } from './warning-sign';

interface Props {
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

/** The thrown value's `message`: errors and plain objects such as the client's error value. */
function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : '';
}

/** Replaces the whole interface when drawing anything below it throws, until the page reloads. */
export class AppErrorBoundary extends Component<Props, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    const message = messageOf(this.state.error);
    return (
      <div className="flex min-h-screen items-center justify-center bg-background p-6">
        <div className="glass w-full max-w-lg rounded-xl p-8 text-center">
          <WarningSign />
          <h1 className="mb-2 text-2xl font-bold">Sistem Hatası</h1>
          <p className="mb-4 text-muted-foreground">
            Beklenmeyen bir hata oluştu. Lütfen sayfayı yenileyin veya sistem yöneticinize başvurun.
          </p>
          <pre
            data-testid="error-message"
            className="mb-6 overflow-auto rounded-md border border-red-500/20 bg-red-500/10 p-3 text-left text-xs whitespace-pre-wrap text-red-500"
          >
            {message}
          </pre>
          <button
            type="button"
            onClick={() => window.location.reload()}
            className="rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground"
          >
            Sayfayı Yenile
          </button>
        </div>
      </div>
    );
  }
}
