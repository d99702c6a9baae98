#pragma once

// The anchor of the dispatch round trips: a JSON POST with bare libcurl on one easy handle, kept
// with its connection for the whole run, with the headers the dispatch pipeline sends.
//
//   tavo::bench::BareCurlClient curl(url, token);
//   auto answer = platform::Json::parse(curl.post(body));

#include <curl/curl.h>

#include <stdexcept>
#include <string>

namespace tavo::bench {

class BareCurlClient {
public:
    BareCurlClient(const std::string& url, const std::string& token)
        : m_easy(curl_easy_init())
    {
        if (!m_easy)
            throw std::runtime_error("no curl handle");
        for (const char* header : { "Content-Type: application/json; charset=utf-8",
                 "User-Agent: client/iphone/bench", "X-Tavo-Origin: ios", "Expect:" })
            m_headers = curl_slist_append(m_headers, header);
        m_headers = curl_slist_append(m_headers, ("X-Tavo-Token: " + token).c_str());
        curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &appendBody);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_response);
    }
    ~BareCurlClient()
    {
        curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }
    BareCurlClient(const BareCurlClient&) = delete;
    BareCurlClient& operator=(const BareCurlClient&) = delete;

    // The answer's body; throws when the request fails.
    const std::string& post(const std::string& body)
    {
        m_response.clear();
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, body.data());
        if (curl_easy_perform(m_easy) != CURLE_OK)
            throw std::runtime_error("anchor request failed");
        return m_response;
    }

private:
    static size_t appendBody(char* data, size_t size, size_t count, void* response)
    {
        static_cast<std::string*>(response)->append(data, size * count);
        return size * count;
    }

    CURL* m_easy;
    curl_slist* m_headers { nullptr };
    std::string m_response;
};

} // namespace tavo::bench
